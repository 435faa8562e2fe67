// Turning game values into the state dump's JSON: vectors as [x, y, z], objects by name, records as objects.
#pragma once
#include <cmath>

#include "core/Common.h"
#include "core/GameTracker.h"
#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"

namespace carrom::dump {

inline Json Num(float f) {
    if (std::isfinite(f)) return f;
    return std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf");
}
inline Json Vec(const Vector3& v) { return Json::array({Num(v.x), Num(v.y), Num(v.z)}); }
inline Json Obj(const GameObject* go) { return go ? Json(go->name) : Json(nullptr); }
inline Json Str(const NullableString& s) { return s ? Json(*s) : Json(nullptr); }
inline Json Objs(const std::vector<GameObject*>& list) {
    Json a = Json::array();
    for (auto* g : list) a.push_back(Obj(g));
    return a;
}
inline Json Vecs(const std::vector<Vector3>& list) {
    Json a = Json::array();
    for (auto& v : list) a.push_back(Vec(v));
    return a;
}
inline Json Player(const std::shared_ptr<PlayerObject>& p) {
    if (!p) return nullptr;
    return Json{{"displayname", Str(p->displayname)},
                {"playername", Str(p->playername)},
                {"playertype", Str(p->playertype)},
                {"playerColour", Str(p->playerColour)}};
}
inline Json Tracker(const GameTracker& t) {
    return Json{{"pocketed_gotis", Objs(t.pocketed_gotis)}, {"shot_taker", t.shot_taker}, {"discpotted", t.discpotted}};
}
template <class T, class F>
Json List(const SharedList<T>& l, F f) {
    if (!l) return nullptr;
    Json a = Json::array();
    for (const auto& e : *l) a.push_back(f(e));
    return a;
}
Json Record(const std::shared_ptr<Persistant>& p);

}  // namespace carrom::dump
