// The scene's building helpers shared by the board and the room: an object placed under a parent, and the mesh and
// material that make it visible.
#pragma once
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Render.h"

namespace carrom::scene {

// A new object under parent (none: at the top) at a local position and scale.
inline engine::GameObject* Make(engine::Scene& s, const std::string& name, engine::Transform* parent,
                                const engine::Vector3& position,
                                const engine::Vector3& scale = engine::Vector3::one()) {
    engine::GameObject* go = s.CreateObject(name, parent);
    go->transform.SetLocalPosition(position);
    go->transform.SetLocalScale(scale);
    return go;
}

// Makes go visible: the mesh made in code by that name with its sizes, drawn in the named look and colour.
inline engine::GameObject* Visual(engine::GameObject* go, const std::string& mesh, const engine::Color& color,
                                  const std::string& material, std::map<std::string, float> params = {}) {
    auto* f = go->AddComponent<engine::MeshFilter>();
    f->mesh = mesh;
    f->params = std::move(params);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->material.name = material;
    r->material.color = color;
    return go;
}

}  // namespace carrom::scene
