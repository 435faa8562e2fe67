// The shared-state tables' hooks into the engine: first values for every engine, scene references dropped at every
// scene unload, and the state dump.
#include "core/SharedState.h"

#include <cmath>

#include "core/GameTracker.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateRegistry.h"

namespace carrom {

void DropSceneRefs(GameTracker& turn) { turn.pocketed_gotis.clear(); }

Json dump::Num(float f) {
    if (std::isfinite(f)) return f;
    // NaN is tested first because NaN > 0 is false, which would label it "-inf".
    return std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf");
}

Json dump::Obj(const engine::GameObject* go) { return go ? Json(go->name) : Json(nullptr); }

SharedState::SharedState(std::string className, Extra more) : className_(std::move(className)), more_(std::move(more)) {
    // Both hooks capture a bare this, so the table must stay at one address for as long as they
    // can run; hence the function-local statics.
    engine::ProcessState::Register([this] { Reset(); });
    engine::SceneUnload::Register([this] { ForgetScene(); });
    if (more_) Dumped();
}

void SharedState::Reset() {
    for (const Entry& e : entries_) e.reset();
}

void SharedState::ForgetScene() {
    // Plain values leave forgetScene empty, and calling an empty std::function throws.
    for (const Entry& e : entries_)
        if (e.forgetScene) e.forgetScene();
}

void SharedState::Write(Json& out) const {
    for (const Entry& e : entries_)
        if (e.dump) out[e.name] = e.dump();
    if (more_) more_(out);
}

void SharedState::Dumped() {
    // Add calls this for each dumped field, but one registration is enough: Write walks entries_
    // at dump time, so fields added later appear too.
    if (inDump_) return;
    inDump_ = true;
    engine::StateRegistry::Register(className_, [this](Json& out) { Write(out); });
}

}  // namespace carrom
