// The computer's memory of one board: tried shots and fallbacks, and the varied shot without a candidate.
#include "opponent/ShotMemory.h"

#include "core/striker_collision.h"

namespace carrom {

namespace {
striker_collision* Sc(GameObject* g) { return g ? g->GetComponent<striker_collision>() : nullptr; }
bool OnBoard(GameObject* g) {
    striker_collision* sc = Sc(g);
    return sc && !sc->pocketed;
}
}  // namespace

void ShotMemory::NoteBoard(const std::vector<GameObject*>& pieces) {
    int onBoard = 0;
    for (GameObject* g : pieces) onBoard += OnBoard(g);
    if (onBoard != piecesOnBoard_) {
        piecesOnBoard_ = onBoard;
        tried_.clear();
        fallbacks_ = 0;
    }
    if (last_ && struck_ && last_->targetpiece && OnBoard(last_->targetpiece)) {
        const Vector3 now = last_->targetpiece->transform.position();
        if ((now - lastTargetAt_).magnitude() < 0.05f)
            tried_.push_back({last_->targetpiece, last_->cueposition, last_->target_vector, now});
    }
    last_.reset();
    struck_ = false;
}

int ShotMemory::Choose(const std::vector<std::shared_ptr<ShotOptions>>& options) {
    auto tried = [&](const ShotOptions& o) {
        if (!o.targetpiece) return false;
        const Vector3 at = o.targetpiece->transform.position();
        for (const Tried& t : tried_)
            if (t.target == o.targetpiece && (t.targetAt - at).magnitude() < 0.05f &&
                (t.cue - o.cueposition).magnitude() < 0.05f && (t.aim - o.target_vector).magnitude() < 0.1f)
                return true;
        return false;
    };
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        if (tried(*options[i])) continue;
        if (best < 0 || options[i]->shot_difficulty > options[best]->shot_difficulty) best = static_cast<int>(i);
    }
    if (best >= 0) {
        // A copy before the difficulty blur moves its aim point: a repeat is recognised by the shot as chosen.
        last_ = std::make_shared<ShotOptions>(*options[best]);
        lastTargetAt_ = options[best]->targetpiece ? options[best]->targetpiece->transform.position() : Vector3();
    }
    return best;
}

void ShotMemory::Fallback(int k, const std::vector<Vector3>& points, const std::vector<GameObject*>& targets,
                          Transform& striker, Vector3& aim, float& force) {
    aim = Vector3(0, 0, 0);
    force = 150;
    if (k == 0 || points.empty()) return;
    striker.SetPosition(points[static_cast<size_t>(k) % points.size()]);
    std::vector<GameObject*> left;
    for (GameObject* g : targets)
        if (OnBoard(g)) left.push_back(g);
    if (!left.empty()) {
        GameObject* target = left[static_cast<size_t>(k / 4) % left.size()];
        striker_collision* sc = Sc(target);
        const Vector3 at = target->transform.position();
        switch (k % 4) {
            case 1:  // straight at the piece: whatever lies in the way is moved as well
                aim = at;
                force = 250;
                break;
            case 2:  // off the far rail: reaches a piece behind the baseline or behind others
                aim = sc->bottomboard_position;
                force = 400;
                break;
            case 3:  // off the side rail nearer to the piece
                aim = at.x < 0 ? sc->leftboard_position : sc->rightboard_position;
                force = 350;
                break;
            default:  // towards the centre, softer or firmer each time round
                force = 100.0f + 75.0f * static_cast<float>((k / 4) % 4);
                break;
        }
    }
    aim.y = striker.position().y;  // level: the whole force goes along the board
}

}  // namespace carrom
