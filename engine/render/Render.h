// The render model: cameras, lights, mesh renderers with materials, and the two-point line renderer. It holds
// what is to be drawn; the desktop front end draws it. Meshes are named shapes with parameters, built in code.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline int sleepTimeout = -2;  // -1: never dim
    static constexpr int NeverSleep = -1;
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // Framing on top of the field of view, so the game's own angles (a resting view, a zoom range) can stay as
    // they are while the picture is fitted to the window: the tangent of the half angle is multiplied by
    // `fitScale`, and the view's centre moves by `lensShift` (a share of the half width and half height, x right,
    // y up) without turning the camera. Drawing and every screen/world conversion use both.
    float fitScale = 1.0f;
    Vector2 lensShift;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.0f;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    bool WantsUpdates() const override { return false; }

    static Camera* main();  // the active camera of the object tagged "MainCamera"

    float aspect() const { return static_cast<float>(Screen::width) / static_cast<float>(Screen::height); }
    // The tangent of half the vertical angle actually seen (field of view and fit together).
    float TanHalfView() const;
    // Screen points are pixels, origin bottom-left; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 30.0f;
    float spotAngle = 60.0f;
    bool shadows = false;
    bool WantsUpdates() const override { return false; }
};

struct Material {
    std::string name;
    Color color = Color::white();
    std::string texture;  // name of a picture made in code
    float smoothness = 0.3f;
};

// What shape to draw: a named mesh kind with numeric parameters (radius, height, ...), in local units.
class MeshFilter : public Component {
public:
    std::string mesh;
    std::map<std::string, float> params;
    bool WantsUpdates() const override { return false; }
};

class Renderer : public Component {
public:
    Material material;
    bool castShadows = true;
    bool WantsUpdates() const override { return false; }
};

class MeshRenderer : public Renderer {};

struct GradientKey {
    Color color;
    float time;
};
struct GradientAlphaKey {
    float alpha;
    float time;
};
struct Gradient {
    std::vector<GradientKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Color Evaluate(float t) const;
};

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    float startWidth = 1, endWidth = 1;
    Gradient colorGradient;
    std::string sortingLayerName;
    void SetPositionCount(int n) { positions_.resize(static_cast<size_t>(n)); }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPosition(int i, const Vector3& p) {
        if (i >= 0 && i < positionCount()) positions_[static_cast<size_t>(i)] = p;
    }
    Vector3 GetPosition(int i) const { return positions_.at(static_cast<size_t>(i)); }
    void SetColors(const Color& start, const Color& end);

private:
    std::vector<Vector3> positions_{Vector3::zero(), Vector3::zero()};
};

}  // namespace engine
