// Turning game values into the state dump's JSON: vectors as [x, y, z], objects by name, records as objects.
#pragma once
#include "core/Common.h"
#include "core/GameTracker.h"
#include "core/SharedState.h"
#include "core/records/Persistant.h"
#include "core/records/Persistant_GameTracker.h"
#include "core/records/PlayerObject.h"
#include "engine/core/StateRegistry.h"

namespace carrom::dump {

// Num, Vec and Obj, and the lists of them (Default), are the shared-state tables' (core/SharedState.h).
inline Json Str(const NullableString& s) { return s ? Json(*s) : Json(nullptr); }
inline Json Objs(const std::vector<GameObject*>& list) { return Default(list); }
inline Json Vecs(const std::vector<Vector3>& list) { return Default(list); }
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
inline Json Turn(const std::shared_ptr<GameTracker>& t) { return t ? Tracker(*t) : Json(nullptr); }
inline Json Turns(const std::vector<std::shared_ptr<GameTracker>>& list) {
    Json a = Json::array();
    for (const auto& t : list) a.push_back(Tracker(*t));
    return a;
}
// A turn's record as the rules keep it: the names of the pieces pocketed (an empty list when it has none).
inline Json StoredTurn(const std::shared_ptr<Persistant_GameTracker>& t) {
    if (!t) return nullptr;
    Json names = Json::array();
    if (t->pocketed_gotis)
        for (auto& n : *t->pocketed_gotis) names.push_back(Str(n));
    return Json{{"pocketed_gotis", names}, {"shot_taker", Str(t->shot_taker)}, {"discpotted", t->discpotted}};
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
