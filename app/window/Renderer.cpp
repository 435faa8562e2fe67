// The renderer: shaders, the shadow map, the off-screen picture, the mesh and picture caches, and the frame's
// passes (shadow depth, lit meshes, see-through meshes, aim lines on top).
//
// Sections: shaders | GL helpers | set-up and targets | caches | scene walk | passes | picture read-back
#include "app/window/Renderer.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/DiscFace.h"
#include "app/window/Meshes.h"
#include "app/window/Pictures.h"
#include "app/window/RakedSand.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"

namespace carrom::window {

namespace {

// ---- shaders ----

// The lit programs are put together from parts: the version line, the program's defines (KIND, CHEAP), the
// uniforms and lighting shared by both stages, then each stage's own code (see LitSource).
const char* kLitShared = R"(
uniform vec4 uColor;
uniform float uSmooth;
uniform vec3 uCamPos;
uniform int uSunOn;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uSpotCount;
uniform vec3 uSpotPos[2];
uniform vec3 uSpotDir[2];
uniform vec3 uSpotColor[2];
uniform float uSpotRange[2];
uniform float uSpotCos[2];
uniform float uGlow;
uniform float uExposure;

// CHEAP (a software renderer, where every pixel's work is paid on the processor): gamma 2 instead of 2.2, no
// highlights, one shadow look instead of four, plainer wood, and the backdrop lit at its corners (PER_VERTEX).
#ifdef CHEAP
vec3 toLinear(vec3 c) { return c * c; }
vec3 toDisplay(vec3 c) { return sqrt(c); }
#else
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(c, vec3(1.0 / 2.2)); }
#endif

// Fall-off with distance: strong near the light, reaching nothing at its range.
float falloff(float dist, float range) {
    float r = dist / max(range, 1e-3);
    float edge = clamp(1.0 - r * r, 0.0, 1.0);
    return edge * edge / (1.0 + 25.0 * r * r);
}

vec3 shade(vec3 albedo, vec3 n, vec3 v, vec3 l, vec3 light, float shininess, float specGain) {
    float d = max(dot(n, l), 0.0);
#ifdef CHEAP
    return albedo * d * light;
#else
    vec3 h = normalize(l + v);
    float s = d > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * specGain : 0.0;
    return (albedo * d + vec3(s)) * light;
#endif
}

// The colour shown for a surface of this albedo and normal at a world point: every light, the glow, the exposure
// and the filmic curve. sunLit is the share of the sun's light that reaches the point (its shadow); contact
// darkens all but the sun (where a disc sits on the board the light from above cannot reach).
vec3 litColor(vec3 albedo, vec3 base, vec3 n, vec3 v, vec3 world, float sunLit, float contact) {
    if (dot(n, v) < 0.0) n = -n;  // surfaces are two-sided
    float shininess = mix(8.0, 96.0, uSmooth);
    float specGain = 0.04 + 0.4 * uSmooth * uSmooth;
    vec3 sun = vec3(0.0);
    vec3 c = albedo * mix(vec3(0.07, 0.06, 0.055), vec3(0.20, 0.20, 0.22), n.y * 0.5 + 0.5);
    if (uSunOn == 1) {
        vec3 l = -normalize(uSunDir);
        float d = max(dot(n, l), 0.0);
#if defined(CHEAP) && KIND != 6
        float s = 0.0;  // no highlights but on the pieces (a small share of the pixels): their gloss and rings
#else
        vec3 h = normalize(l + v);
        float s = d > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * specGain : 0.0;
#endif
        sun = (albedo * d + vec3(s)) * uSunColor * sunLit;
    }
    for (int i = 0; i < uDirCount; ++i) {
        vec3 l = -normalize(uDirDir[i]);
        c += albedo * max(dot(n, l), 0.0) * uDirColor[i];
    }
    for (int i = 0; i < uPointCount; ++i) {
        vec3 lv = uPointPos[i] - world;
        float dist = length(lv);
        c += shade(albedo, n, v, lv / max(dist, 1e-4), uPointColor[i] * falloff(dist, uPointRange[i]), shininess, specGain);
    }
    for (int i = 0; i < uSpotCount; ++i) {
        vec3 lv = uSpotPos[i] - world;
        float dist = length(lv);
        vec3 l = lv / max(dist, 1e-4);
        float cone = smoothstep(uSpotCos[i], mix(uSpotCos[i], 1.0, 0.35), dot(-l, normalize(uSpotDir[i])));
        c += shade(albedo, n, v, l, uSpotColor[i] * falloff(dist, uSpotRange[i]) * cone, shininess, specGain);
    }
    c *= contact;
    c += sun;
    c += base * uGlow;  // lit from within (a lamp's shade, the sky behind a window)
    c *= uExposure;
    // A filmic curve on the brightness only, so colours keep their hue and strength.
    float lum = max(dot(c, vec3(0.2126, 0.7152, 0.0722)), 1e-5);
    float mapped = clamp((lum * (2.51 * lum + 0.03)) / (lum * (2.43 * lum + 0.59) + 0.14), 0.0, 1.0);
    c = min(c * (mapped / lum), vec3(1.0));
    return toDisplay(c);
}

// The backdrop's shade: darker below, lighter above.
vec3 backdropAlbedo(vec3 local, vec3 base) {
    return base * mix(0.8, 1.1, clamp(normalize(local).y * 0.5 + 0.5, 0.0, 1.0));
}
)";

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
#ifdef PER_VERTEX
// The backdrop is a large smooth shell whose light changes slowly across it: on a software renderer it is lit at
// its corners and the colours blended between, which costs next to nothing per pixel.
out vec3 vColor;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vUv = aUv;
    vec3 base = toLinear(uColor.rgb);
    vColor = litColor(backdropAlbedo(aPos, base), base, normalize(uNormalMat * aNormal), normalize(uCamPos - w.xyz),
                      w.xyz, 1.0, 1.0);
    gl_Position = uViewProj * w;
}
#else
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vLocal = aPos;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
#endif
)";

// One program per kind of material (KIND; see KindFor): a software renderer runs every branch of a shader for
// every pixel, so each draw gets only its own kind's code.
const char* kLitFragment = R"(
out vec4 oColor;
#ifdef PER_VERTEX
in vec3 vColor;
in vec2 vUv;
uniform sampler2D uTex;  // the zen ground's sand (white for the backdrop itself)
void main() { oColor = vec4(vColor * texture(uTex, vUv).rgb, uColor.a); }
#else
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec2 vUv;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform float uShadowTexel;
uniform int uSunShadow;
uniform mat3 uGrain;  // the wood's grain axis and two directions across it (columns), unit and square
uniform float uHoleDepth;
uniform vec4 uRingTint;  // a disc's ring colour (display values) and, in a, the share of its colour on its side
uniform sampler2D uContact;  // the soft dark under the discs on the board, over the board's top (its picture's uv)

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i + vec3(0, 0, 0)), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
uniform mat3 uNormalMatF;
vec3 uNormalWorld(vec3 localDir) { return uNormalMatF * localDir; }

// Patterns fade to their average where a pixel covers more than one period (no shimmer far away).
float fade(float coord) { return 1.0 - smoothstep(0.25, 0.6, fwidth(coord)); }

vec3 woodAlbedo(vec3 p, vec3 base) {
    vec3 q = p * uGrain;  // along the grain, then across it
    float along = q.x;
    vec2 across = q.yz;
    float warp = noise(vec3(along * 0.25, across * 0.8)) * 2.0;
#ifndef CHEAP
    warp += noise(vec3(along * 1.3, across * 3.0)) * 0.4;
#endif
    float coord = length(across + vec2(7.3, 2.1)) * 2.2 + warp;
    float ring = fract(coord);
    float band = smoothstep(0.05, 0.55, ring) * (1.0 - smoothstep(0.75, 1.0, ring));
    float shade = mix(0.85, mix(0.70, 1.0, band), fade(coord));
    float fibreCoord = across.x * 40.0;
#ifndef CHEAP
    shade *= 0.96 + 0.08 * (noise(vec3(along * 2.0, across * 40.0)) - 0.5) * fade(fibreCoord);
#endif
    return base * shade;
}

vec3 floorAlbedo(vec3 w, vec3 base) {
    float plankW = 2.4;
    float row = floor(w.x / plankW);
    float offset = hash(vec3(row, 3.0, 7.0)) * 12.0;
    float col = floor((w.z + offset) / 12.0);
    vec2 f = vec2(fract(w.x / plankW), fract((w.z + offset) / 12.0));
    float gap = step(0.02, f.x) * step(f.x, 0.98) * step(0.004, f.y) * step(f.y, 0.996);
    gap = mix(0.85, gap, fade(w.x / plankW * 25.0));
    float tint = 0.8 + 0.35 * hash(vec3(row, col, 1.0));
    float grain = 0.9 + 0.1 * noise(vec3(w.x * 6.0, w.z * 0.4, row));
    return base * tint * grain * mix(0.35, 1.0, gap);
}

vec3 rugAlbedo(vec3 p, vec3 base) {
    // A border of two bands around a plain field, and a soft weave.
    vec2 q = abs(vUv - 0.5) * 2.0;  // 1 at the rug's edge
    float edge = max(q.x, q.y);
    float band = step(0.82, edge) * (1.0 - step(0.88, edge)) + step(0.93, edge) * (1.0 - step(0.97, edge));
    vec3 c = mix(base, vec3(0.85, 0.72, 0.45), band * 0.8);
    return c * (0.92 + 0.08 * noise(vec3(vWorld.xz * 6.0, 0.0)) * fade(vWorld.x * 6.0));
}

vec3 clockAlbedo(vec3 p, vec3 base) {
    // Twelve marks round the rim of a face in the local x-y plane.
    vec2 q = vUv - 0.5;
    float r = length(q) * 2.0;  // 1 at the rim
    float a = atan(q.y, q.x) / 6.2831853 * 12.0;
    float mark = (1.0 - smoothstep(0.06, 0.1, abs(fract(a + 0.5) - 0.5))) * step(0.78, r) * step(r, 0.92);
    float rim = step(0.95, r);
    return mix(base, vec3(0.08, 0.06, 0.05), max(mark, rim * 0.8));
}

float shadowAt(vec3 world, vec3 n, vec3 l) {
#if KIND == 10
    return 1.0;  // the backdrop lies far beyond the shadow map's reach
#endif
    if (uSunShadow == 0) return 1.0;
    // Normal offset: look the point up a little off its surface, so a surface does not shadow itself.
    vec4 sp = uLightViewProj * vec4(world + n * 0.04, 1.0);
    vec3 s = sp.xyz / sp.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float bias = 0.0004 + 0.0012 * (1.0 - max(dot(n, l), 0.0));
#ifdef CHEAP
    return texture(uShadowMap, vec3(s.xy, s.z - bias));  // itself a filtered 2x2 comparison
#endif
    // Four filtered looks, each itself a 2x2 comparison: a soft edge for little work.
    float sum = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            sum += texture(uShadowMap, vec3(s.xy + (vec2(x, y) - 0.5) * uShadowTexel * 1.5, s.z - bias));
    return sum / 4.0;
}

void main() {
    vec3 base = toLinear(uColor.rgb);
    vec3 albedo = base;
#if KIND == 1
    albedo = toLinear(texture(uTex, vUv).rgb);
#elif KIND == 2
    albedo = woodAlbedo(vLocal, base);
#elif KIND == 3
    albedo = floorAlbedo(vWorld, base);
#elif KIND == 4
    vec2 q = (vLocal.xz) * 9.0;
    float f = abs(fract(q.x + q.y) - 0.5), g = abs(fract(q.x - q.y) - 0.5);
    float string = 1.0 - smoothstep(0.08, 0.16, min(f, g));
    albedo = mix(vec3(0.004), base, string);
#elif KIND == 5
    float depth = clamp(-vLocal.y / max(uHoleDepth, 0.01), 0.0, 1.0);
    albedo = base * mix(1.0, 0.05, sqrt(depth));
#elif KIND == 6
    // The turned face, drawn once (DrawDiscFace): red how far the ring colour shows, green the grooves' lean.
    vec4 face = texture(uTex, vLocal.xz + 0.5);
    float upper = smoothstep(0.15, 0.45, vLocal.y);  // the face and bevel; below, the side
    albedo = mix(base * mix(uRingTint.a, 1.0, upper), toLinear(uRingTint.rgb), face.r * upper);
#elif KIND == 7
    albedo = clockAlbedo(vLocal, base);
#elif KIND == 8
    albedo = rugAlbedo(vLocal, base);
#elif KIND == 9
    albedo = base * (0.95 + 0.05 * noise(vWorld * 0.7) + 0.03 * noise(vWorld * 5.0));
#elif KIND == 10
    albedo = backdropAlbedo(vLocal, base) * toLinear(texture(uTex, vUv).rgb);
#endif

    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCamPos - vWorld);
#if KIND == 6
    // The grooves' walls lean the normal in and out across each ring, so the sun's gloss picks them out even on
    // the black men.
    vec3 radial = normalize(uNormalWorld(vec3(vLocal.x, 0.0, vLocal.z) + vec3(1e-5, 0.0, 0.0)));
    n = normalize(n - radial * ((face.g * 2.0 - 1.0) * upper));
#endif
    vec3 facing = dot(n, v) < 0.0 ? -n : n;
    float sunLit = uSunOn == 1 ? shadowAt(vWorld, facing, -normalize(uSunDir)) : 1.0;
#if KIND == 1
    float contact = texture(uContact, vUv).r;
#else
    float contact = 1.0;
#endif
    oColor = vec4(litColor(albedo, base, n, v, vWorld, sunLit, contact), uColor.a);
}
#endif
)";

// A lit program's source for one stage: the version, the defines, the shared part, the stage's own part.
std::string LitSource(const char* stage, const std::string& defines) {
    // GLSL wants the version line before anything else, and the defines have to stand before
    // kLitShared, because its CHEAP tests are read there. Both stages get the same defines, so a
    // PER_VERTEX program has vColor going out of one stage and into the other.
    return std::string("#version 330 core\n") + defines + kLitShared + stage;
}

// Writes depth as the sun sees it. uLightViewProj must be the same matrix that the lit programs
// get, since shadowAt projects a world point with it and compares the result with what was stored
// here.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Nothing to compute: the depth comes from gl_Position by itself, and the shadow framebuffer has
// no colour attachment to write to.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Line points arrive already in world space, so there is no model matrix. The two attributes
// follow the seven-float layout that Init records in lineVao_: three for the position, four for
// the colour.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// The colour goes out as given, without lights, exposure or filmic curve, so a line keeps its tint
// in any scene. Its alpha is used by the blending that DrawScene turns on for the lines.
const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// A software renderer's scene picture stretched over the window: one triangle that covers it, filtered.
const char* kScaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// On the way, an edge filter smooths the outlines that multisampling would on a graphics card: where the light
// changes across a pixel it blends a few looks along the edge (through the filtered lookups between texels), and
// leaves flat areas and fine detail as they are.
const char* kScaleFragment = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the scene picture, in its uv
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
    vec3 m = texture(uScene, vUv).rgb;
#ifndef EDGE_FILTER
    oColor = vec4(m, 1.0);
#else
    // Four filtered looks half a texel off on the diagonals: each the mean of the four texels round a corner.
    vec3 nw = texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb;
    vec3 ne = texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb;
    vec3 sw = texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb;
    vec3 se = texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb;
    float lNW = dot(nw, kLuma), lNE = dot(ne, kLuma), lSW = dot(sw, kLuma), lSE = dot(se, kLuma);
    // Across an edge the corners disagree; on flat areas and gentle shading they do not, and the pixel stays.
    float contrast = max(max(lNW, lNE), max(lSW, lSE)) - min(min(lNW, lNE), min(lSW, lSE));
    float k = smoothstep(0.04, 0.16, contrast) * 0.6;
    oColor = vec4(mix(m, (nw + ne + sw + se) * 0.25, k), 1.0);
#endif
}
)";

// ---- GL helpers ----

GLuint Compile(GLenum type, const char* source, std::string& error) {
    // Returns a shader that the caller must delete, or 0 with the compiler's log in `error`. A
    // failed shader is deleted here, so a caller that gets 0 has nothing to clean up. Log text
    // beyond the buffer is cut off.
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them into a program that the caller owns. Every failure returns 0
// with `error` filled in and releases what was made up to that point, which lets Init test the
// result and stop at once.
GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting a shader that is still attached just marks it: GL frees it together with the
    // program. Doing it before the link status is read means that neither outcome leaves the
    // shaders behind.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Gives -1 when the program has no active uniform of that name, and GL ignores a value set at -1.
// The lookup is by name at each call, which suits the few uniforms of the shadow, line and scale
// programs; the lit programs keep their locations in LitProgram instead.
GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Builds translation * rotation * scale, so a vertex is scaled first, then turned, then moved.
// Another order would make the scale stretch the offset or skew the turned shape.
glm::mat4 LocalMatrix(const engine::Transform& t) {
    const auto& p = t.localPosition();
    const auto& q = t.localRotation();
    const auto& s = t.localScale();
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(p.x, p.y, p.z));
    // glm::quat's constructor takes w first, ahead of x, y and z.
    m *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    return glm::scale(m, glm::vec3(s.x, s.y, s.z));
}

// The object's full matrix through its parents (exact, shear included, unlike a lossy scale).
glm::mat4 WorldMatrix(const engine::Transform& t) {
    // Goes up the parents and multiplies each one on the left, so the outermost transform is
    // applied last. A child at x = 1 under a parent at x = 10 with scale 2 ends up at 10 + 2 * 1 =
    // 12. An object without a parent keeps its local matrix.
    glm::mat4 m = LocalMatrix(t);
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
    return m;
}

glm::vec3 V(const engine::Vector3& v) { return {v.x, v.y, v.z}; }

constexpr float kExposure = 0.6f;
// The most pixels a software renderer shades for the scene: its cost grows with them, so a larger window gets
// the scene drawn smaller (and scaled up through the edge filter): with four processors or more, the whole size up
// to 960x540, three quarters of 1280x720 and half of 1920x1080; with fewer, half of 1280x720.
constexpr float kSoftwarePixelBudget = 960.0f * 540.0f;
constexpr float kFewCoresPixelBudget = 640.0f * 360.0f;
constexpr int kFewCores = 3;

// The processors this process may run on (taskset, a container's share), as the software renderer's threads do.
int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// How a material looks: 0 plain, 1 board picture, 2 wood, 3 floor planks, 4 net, 5 hole wall, 6 turned disc,
// 7 clock face, 8 rug, 9 plaster, 10 backdrop.
constexpr int kBackdropKind = 10;
int KindFor(const std::string& mesh, const std::string& material) {
    if (mesh == "board") return 1;
    if (mesh == "net") return 4;
    if (mesh == "hole") return 5;
    if (mesh == "piece" || mesh == "striker") return 6;
    if (mesh == "clock_face" || material == "clock_face") return 7;
    if (mesh == "zen_backdrop" || mesh == "zen_floor" || material == "zen") return kBackdropKind;
    if (material == "floor" || material == "floor_wood") return 3;
    if (material == "rug") return 8;
    if (material == "plaster" || mesh == "room") return 9;
    static const char* const woods[] = {"frame", "table", "wood", "wood_warm", "shelf", "window_frame", "artisan_frame"};
    for (const char* w : woods) {
        if (material == w || mesh == w) return 2;
    }
    return 0;
}

// Light a material gives off itself, as a share of its colour.
float GlowFor(const std::string& material) {
    // The share is multiplied by the surface's linear colour and added after all lights and the
    // shadow, so a glowing surface shows even in the dark. A window_sky channel of 0.5 adds 0.5 *
    // 0.9 = 0.45 before the exposure.
    if (material == "window_sky") return 0.9f;
    if (material == "lamp_shade") return 0.25f;
    if (material == "zen") return 0.15f;
    return 0.0f;
}

// A mesh counted as a disc is cut coarser on a software renderer and drawn with its back faces
// skipped. A new name added here must therefore be a closed shape with consistently wound
// triangles, or parts of it would vanish.
bool IsDisc(const std::string& mesh) { return mesh == "piece" || mesh == "striker"; }

// A disc's ring colour (in display values) and the share of its own colour left on its side. The black men's
// rings are a lighter grey-brown and the white men's and the striker's an amber brown, with their sides a shade
// darker, so that each reads against the pale boards; the queen's are a deep crimson, so that she stays red.
glm::vec4 RingTint(const std::string& material, const engine::Color& c) {
    if (material == "queen") return {0.42f, 0.02f, 0.04f, 0.8f};
    const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    if (luma < 0.3f) return {0.38f, 0.33f, 0.28f, 1.0f};
    return {0.52f, 0.37f, 0.22f, 0.72f};
}

// The round shapes as a software renderer draws them: cut coarser. The scene there is drawn at up to 960x540,
// where a disc is some fifteen pixels across, and each tiny triangle costs it set-up on the main thread and a block
// of pixels shaded; at that size 24 sides and a two-step bevel differ from the round disc by a fraction of a pixel
// (twelve sides showed as corners), and a disc's shadow is a soft blot a few texels across. Meshes with nothing to cut coarser come back as they are.
std::map<std::string, float> SoftwareDetail(const std::string& mesh, std::map<std::string, float> params) {
    if (IsDisc(mesh)) {
        params["segments"] = 24;
        params["edgeSteps"] = 2;
    } else if (mesh == "striker_cover") {
        params["segments"] = 16;
    } else if (mesh == "hole") {
        params["segments"] = 20;
    } else if (mesh == "net") {
        params["segments"] = 16;
        params["rings"] = 4;
    } else if (mesh == "zen_backdrop") {  // lit at its corners there, and the light across it changes slowly
        params["segments"] = 24;
        params["rings"] = 12;
    }
    return params;
}

// Turns a name and its parameters into one cache key. The map is sorted, so equal parameters give
// equal text in whatever order they were set: "box" with sy = 0.5 and sx = 2 becomes
// "box|sx=2|sy=0.5". Values that agree to six significant digits give the same text and so share
// one cache entry.
std::string ParamsKey(const std::string& name, const std::map<std::string, float>& params) {
    std::string key = name;
    char buf[64];
    for (const auto& [k, v] : params) {
        std::snprintf(buf, sizeof buf, "|%s=%.6g", k.c_str(), v);
        key += buf;
    }
    return key;
}

}  // namespace

// ---- set-up and targets ----

Renderer::~Renderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, board] : boardTextures_) {
        if (board.full.valid()) board.full.wait();  // its thread ends before the renderer does
        glDeleteTextures(1, &board.tex);
    }
    FreeTargets();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    if (contactTex_) glDeleteTextures(1, &contactTex_);
    for (GLuint t : {pieceFaceTex_, strikerFaceTex_, zenFloorTex_}) {
        if (t) glDeleteTextures(1, &t);
    }
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    for (GLuint p : {shadowProgram_, lineProgram_, scaleProgram_}) {
        if (p) glDeleteProgram(p);
    }
    for (const LitProgram& lit : litPrograms_) {
        if (lit.id) glDeleteProgram(lit.id);
    }
}

bool Renderer::Init(int samples, std::string& error) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::clamp(samples, 0, static_cast<int>(maxSamples));
    // A software renderer (Mesa's llvmpipe, as under Xvfb) pays for every pixel it shades: it gets no
    // multisampling (four times the work) but an edge filter, a smaller shadow map, and in a large window the
    // scene drawn smaller and scaled up (the interface stays sharp), so that play keeps up with a 60 Hz display
    // on a few cores.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    software_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                renderer.find("Software") != std::string::npos;
    if (software_) {
        samples_ = 0;
        shadowSize_ = 1024;
    }
    // One lit program per kind of material: the same source with KIND (and, on a software renderer, CHEAP, and
    // PER_VERTEX for the backdrop) defined after its first line.
    for (int kind = 0; kind < kKinds; ++kind) {
        std::string defines = "#define KIND " + std::to_string(kind) + "\n";
        if (software_) defines += "#define CHEAP 1\n";
        if (software_ && kind == kBackdropKind) defines += "#define PER_VERTEX 1\n";
        const std::string vertex = LitSource(kLitVertex, defines), fragment = LitSource(kLitFragment, defines);
        if (!(litPrograms_[kind].id = Link(vertex.c_str(), fragment.c_str(), error))) return false;
        litPrograms_[kind].Locate();
    }
    if (!(shadowProgram_ = Link(kShadowVertex, kShadowFragment, error))) return false;
    if (!(lineProgram_ = Link(kLineVertex, kLineFragment, error))) return false;
    if (software_) {
        // The edge filter costs a few looks per pixel of the window: with fewer processors the frame goes without.
        const std::string scale = std::string("#version 330 core\n") +
                                  (UsableProcessors() > kFewCores ? "#define EDGE_FILTER 1\n" : "") + kScaleFragment;
        if (!(scaleProgram_ = Link(kScaleVertex, scale.c_str(), error))) return false;
    }

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map's framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenTextures(1, &contactTex_);
    glBindTexture(GL_TEXTURE_2D, contactTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ContactShade::kSize, ContactShade::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 contactShade_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Can be called with no targets made, since zero names are passed over. Setting everything back to
// 0 matters as much as the deletion: other methods test these names to choose a path, and a width
// of 0 can't equal the size BeginFrame asks for, so the next frame makes new targets.
void Renderer::FreeTargets() {
    GLuint fbos[3] = {msFbo_, outFbo_, smallFbo_};
    GLuint rbs[4] = {msColor_, msDepth_, outColor_, smallDepth_};
    if (smallColor_) glDeleteTextures(1, &smallColor_);
    for (GLuint f : fbos) {
        if (f) glDeleteFramebuffers(1, &f);
    }
    for (GLuint r : rbs) {
        if (r) glDeleteRenderbuffers(1, &r);
    }
    msFbo_ = outFbo_ = msColor_ = msDepth_ = outColor_ = 0;
    smallFbo_ = smallColor_ = smallDepth_ = 0;
    width_ = height_ = sceneWidth_ = sceneHeight_ = 0;
}

void Renderer::MakeTargets(int w, int h) {
    FreeTargets();
    width_ = w;
    height_ = h;
    sceneValid_ = false;
    // The shown picture (single sample): kept after it is shown, so a screenshot can read it at any time.
    glGenFramebuffers(1, &outFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
    glGenRenderbuffers(1, &outColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, outColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, outColor_);
    if (samples_ > 0) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    }
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    if (samples_ > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    sceneWidth_ = w;
    sceneHeight_ = h;
    if (software_) {
        const float budget = UsableProcessors() <= kFewCores ? kFewCoresPixelBudget : kSoftwarePixelBudget;
        renderScale_ = std::min(1.0f, std::sqrt(budget / (static_cast<float>(w) * static_cast<float>(h))));
        // The scene's own smaller picture with its depth; scaled up into the shown one before the interface.
        sceneWidth_ = std::max(1, static_cast<int>(std::lround(w * renderScale_)));
        sceneHeight_ = std::max(1, static_cast<int>(std::lround(h * renderScale_)));
        glGenFramebuffers(1, &smallFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, smallFbo_);
        glGenTextures(1, &smallColor_);  // a texture, so that the scale-up is a plain filtered draw
        glBindTexture(GL_TEXTURE_2D, smallColor_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneWidth_, sceneHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smallColor_, 0);
        glGenRenderbuffers(1, &smallDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, smallDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, sceneWidth_, sceneHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, smallDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Where the scene itself is drawn: the small picture if there is one, then the multisampled
// target, else the shown picture directly. BeginFrame binds it and DrawScene draws into whatever
// is bound, so nothing in between should leave another framebuffer behind.
GLuint Renderer::SceneTarget() const {
    if (smallFbo_) return smallFbo_;
    return samples_ > 0 ? msFbo_ : outFbo_;
}

void Renderer::EndScene() {
    if (smallFbo_) {
        // Scaled straight into the window's back buffer, where the interface then draws: one full-size pass
        // fewer than going through the kept picture.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(scaleProgram_);
        glUniform1i(U(scaleProgram_, "uScene"), 0);
        glUniform2f(U(scaleProgram_, "uTexel"), 1.0f / static_cast<float>(sceneWidth_),
                    1.0f / static_cast<float>(sceneHeight_));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, smallColor_);
        glBindVertexArray(lineVao_);  // any vertex array: the triangle comes from the vertex ids
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msFbo_ : outFbo_);
    }
    glViewport(0, 0, width_, height_);
}

void Renderer::BeginFrame(int w, int h) {
    // A minimised window may report a size of 0, which can't be used for a target or for the
    // aspect ratio.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w != width_ || h != height_) MakeTargets(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget());
    glViewport(0, 0, sceneWidth_, sceneHeight_);
    // The smaller scene picture is kept until the scene is known to have changed (DrawScene clears it then).
    if (!smallFbo_) ClearScene();
    // Taken as changed until DrawScene finds that the kept picture still holds and sets this to
    // false.
    sceneChanged_ = true;
    drawCalls_ = 0;
}

// Clears whichever framebuffer is bound. Depth is cleared only while depth writes are on, which is
// why DrawScene turns them on again after the see-through meshes.
void Renderer::ClearScene() {
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::LitProgram::Locate() {
    auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
    model = at("uModel");
    normalMat = at("uNormalMat");
    normalMatF = at("uNormalMatF");
    ringTint = at("uRingTint");
    glow = at("uGlow");
    color = at("uColor");
    smooth = at("uSmooth");
    grain = at("uGrain");
    holeDepth = at("uHoleDepth");
    viewProj = at("uViewProj");
    lightViewProj = at("uLightViewProj");
    shadowTexel = at("uShadowTexel");
    camPos = at("uCamPos");
    tex = at("uTex");
    shadowMap = at("uShadowMap");
    sunOn = at("uSunOn");
    sunShadow = at("uSunShadow");
    sunDir = at("uSunDir");
    sunColor = at("uSunColor");
    exposure = at("uExposure");
    dirCount = at("uDirCount");
    dirDir = at("uDirDir");
    dirColor = at("uDirColor");
    contact = at("uContact");
    pointCount = at("uPointCount");
    pointPos = at("uPointPos");
    pointColor = at("uPointColor");
    pointRange = at("uPointRange");
    spotCount = at("uSpotCount");
    spotPos = at("uSpotPos");
    spotDir = at("uSpotDir");
    spotColor = at("uSpotColor");
    spotRange = at("uSpotRange");
    spotCos = at("uSpotCos");
}

// ---- caches ----

const Renderer::GpuMesh& Renderer::MeshFor(const std::string& name, const std::map<std::string, float>& params) {
    // Looks the shape up by name and parameters and builds it on the first request, so objects
    // with the same shape share one set of buffers. MeshOf keeps pointers to the returned entries,
    // so meshes_ must keep its entries in place and not drop them while the renderer lives.
    std::string key = ParamsKey(name, params);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    MeshData data;
    // The order in this condition matters: BuildMesh has to run in any case, and a name is noted
    // only after it was found unknown. The insertion succeeds once per name, so the log gets one
    // line instead of one for each object. The box is cached like any other mesh.
    if (!BuildMesh(name, params, data) && unknownLogged_.insert(name).second) {
        engine::Debug::Log("renderer: no shape named \"" + name + "\"; drawing it as a box");
    }
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // The vertex array must be bound before the index buffer, because that binding is stored in
    // it; glDrawElements later finds the indices that way. Unbinding it at the end keeps later
    // buffer calls from altering what was recorded.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(data.indices.size());
    return meshes_.emplace(key, g).first->second;
}

const Renderer::GpuMesh& Renderer::MeshOf(const engine::MeshFilter& filter) {
    // A first look-up makes an entry with a null mesh, which the test below treats as out of date.
    // As long as name and parameters match, no key text has to be built, which saves work on each
    // draw.
    FilterMesh& known = filterMeshes_[&filter];
    known.usedFrame = frameNumber_;
    // An address may be reused by a new filter, and a filter's shape may change: both show as a difference here.
    if (!known.mesh || known.name != filter.mesh || known.params != filter.params) {
        known.name = filter.mesh;
        known.params = filter.params;
        // The filter's own parameters were stored above, and the coarser ones go to MeshFor alone.
        // Storing the coarser ones would make the comparison fail on each call, since the filter
        // still holds the original values.
        known.mesh = &MeshFor(filter.mesh, software_ ? SoftwareDetail(filter.mesh, filter.params) : filter.params);
    }
    return *known.mesh;
}

namespace {

constexpr int kBoardPictureSize = 2048;  // the printed board's texels across: sharp lines even up close
constexpr int kFirstBoardPictureSize = 512;  // shown until the full picture is drawn (about a tenth of a second)

// The picture's mipmap levels, each a box filter of the one before (drawn off the main thread with it).
std::vector<Picture> MipLevels(Picture top) {
    std::vector<Picture> levels;
    levels.push_back(std::move(top));
    while (levels.back().width > 1) {
        const Picture& up = levels.back();
        Picture down;
        down.width = down.height = up.width / 2;
        down.rgba.resize(static_cast<size_t>(down.width) * down.height * 4);
        for (int y = 0; y < down.height; ++y) {
            const std::uint8_t* r0 = &up.rgba[static_cast<size_t>(2 * y) * up.width * 4];
            const std::uint8_t* r1 = r0 + static_cast<size_t>(up.width) * 4;
            std::uint8_t* out = &down.rgba[static_cast<size_t>(y) * down.width * 4];
            for (int x = 0; x < down.width * 4; ++x) {
                const int c = x % 4, i = (x / 4) * 8 + c;
                out[x] = static_cast<std::uint8_t>((r0[i] + r0[i + 4] + r1[i] + r1[i + 4] + 2) / 4);
            }
        }
        levels.push_back(std::move(down));
    }
    return levels;
}

void UploadLevels(GLuint tex, const std::vector<Picture>& levels, bool anisotropic) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, levels[i].width, levels[i].height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, levels[i].rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
}

}  // namespace

// The board's printed picture: a small one at once, the full one drawn on another thread and put in its place
// when ready (PollBoardPictures), so that drawing 4 million texels is not on the way to the first frame.
GLuint Renderer::BoardTexture(const std::map<std::string, float>& params, float r, float g, float b) {
    char tint[64];
    std::snprintf(tint, sizeof tint, "|%.3f,%.3f,%.3f", r, g, b);
    std::string key = ParamsKey("board", params) + tint;
    auto it = boardTextures_.find(key);
    if (it != boardTextures_.end()) return it->second.tex;
    auto get = [&](const char* k, float d) {
        auto i = params.find(k);
        return i == params.end() ? d : i->second;
    };
    const BoardLayout layout =
        BoardLayout::ForBoard(get("half", 9.9f), get("holeRadius", 0.595f), get("holeCentre", 9.3f));
    const Rgb wood{r, g, b};
    BoardPicture& board = boardTextures_[key];
    glGenTextures(1, &board.tex);
    UploadLevels(board.tex, MipLevels(DrawBoardPicture(layout, wood, kFirstBoardPictureSize)), Anisotropic());
    board.full = std::async(std::launch::async,
                            [layout, wood] {
                                // Behind the frames being drawn meanwhile (its drawing threads inherit this).
                                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
                                return MipLevels(DrawBoardPicture(layout, wood, kBoardPictureSize)); });
    return board.tex;
}

// Anisotropic filtering keeps the far side of the board sharp; a software renderer pays several looks per pixel
// for it (a fifth of its frame), for a picture drawn smaller anyway.
// The turned face of the men or of the striker, drawn the first time one is shown.
GLuint Renderer::DiscFaceTexture(const std::string& mesh) {
    const bool striker = mesh == "striker";
    GLuint& tex = striker ? strikerFaceTex_ : pieceFaceTex_;
    if (tex) return tex;
    // The striker's middle lies under its cap; its outer grooves show round it.
    const std::vector<Groove> grooves = striker ? std::vector<Groove>{{0.375f, 0.018f}, {0.425f, 0.018f}}
                                                : std::vector<Groove>{{0.16f, 0.045f}, {0.355f, 0.05f}};
    glGenTextures(1, &tex);
    UploadLevels(tex, MipLevels(DrawDiscFace(grooves, 0.455f, 256)), Anisotropic());
    // A man is some fifteen texels across in a software renderer's scene: a sharper level keeps its rings.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.7f);
    return tex;
}

// The zen ground's raked sand, drawn the first time it is shown.
GLuint Renderer::ZenFloorTexture(const std::map<std::string, float>& params) {
    if (zenFloorTex_) return zenFloorTex_;
    auto radius = params.find("radius");
    glGenTextures(1, &zenFloorTex_);
    UploadLevels(zenFloorTex_, MipLevels(DrawRakedSand(radius == params.end() ? 100.0f : radius->second, 30.0f, 2.4f, 1024)),
                 Anisotropic());
    return zenFloorTex_;
}

bool Renderer::Anisotropic() const {
    return !software_ && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
}

void Renderer::PollBoardPictures() {
    for (auto& [key, board] : boardTextures_) {
        if (!board.full.valid() || board.full.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        UploadLevels(board.tex, board.full.get(), Anisotropic());
        sceneValid_ = false;  // a kept scene picture shows the small one
    }
}

// ---- scene walk ----

namespace {

// One mesh to draw in this frame. The pointers are borrowed from the scene's components, so an
// Item must not outlive the DrawScene call that made it. `distance` runs from the camera to the
// object's origin, not to its nearest surface, and serves for sorting.
struct Item {
    const engine::MeshFilter* filter;
    const engine::MeshRenderer* renderer;
    glm::mat4 model;
    float distance;
};

// Picks the longest side of a box as the direction of the grain, as in a sawn plank: sx = 1, sy =
// 0.5, sz = 20 gives z. A missing side counts as 0. On a tie x comes before z and z before y, so a
// 2 by 2 by 1 box has its grain along x.
glm::vec3 GrainAxis(const engine::MeshFilter& f) {
    auto get = [&](const char* k) {
        auto i = f.params.find(k);
        return i == f.params.end() ? 0.0f : i->second;
    };
    float sx = get("sx"), sy = get("sy"), sz = get("sz");
    if (sx == 0 && sy == 0 && sz == 0) return {0, 1, 0};  // turned shapes: grain along the axis
    if (sx >= sy && sx >= sz) return {1, 0, 0};
    if (sz >= sy) return {0, 0, 1};
    return {0, 1, 0};
}

}  // namespace

// The contact shade of the discs on the board's top, up to its picture where it changed.
void Renderer::UpdateContactShade(const std::map<std::string, float>& params, const glm::mat4& model,
                                  const std::vector<glm::vec4>& discs) {
    auto param = [&](const char* k, float d) {
        auto i = params.find(k);
        return i == params.end() ? d : i->second;
    };
    int rowFirst = 0, rowLast = 0;
    // The board's top lies at half its thickness in local units, hence the division. When Update
    // returns false there is nothing to send, and the texture keeps what it has.
    if (!contactShade_.Update(param("half", 9.9f), param("thickness", 0.5f) / 2, model, discs, rowFirst, rowLast)) {
        return;
    }
    constexpr int size = ContactShade::kSize;
    glBindTexture(GL_TEXTURE_2D, contactTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sends just the rows from rowFirst to rowLast, both included: rows 100 to 130 are 31 rows,
    // read from an offset of 100 * size. The bind above goes to the active texture unit, which
    // DrawScene sets back to unit 0 after binding the others.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rowFirst, size, rowLast - rowFirst + 1, GL_RED, GL_UNSIGNED_BYTE,
                    &contactShade_.pixels()[static_cast<size_t>(rowFirst) * size]);
}

// ---- passes ----

void Renderer::DrawScene(engine::Scene& scene) {
    using namespace engine;
    PollBoardPictures();
    Camera* camera = Camera::main();
    if (!camera || camera->gameObject->scene != &scene) {
        camera = nullptr;
        for (const auto& go : scene.objects()) {
            if (auto* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) {
                camera = c;
                break;
            }
        }
    }
    if (!camera) {
        if (smallFbo_) ClearScene();
        sceneValid_ = false;
        return;
    }

    const Transform& ct = camera->transform();
    glm::vec3 camPos = V(ct.position());
    const Quaternion cq = ct.rotation();
    glm::mat4 camWorld = glm::translate(glm::mat4(1), camPos) * glm::mat4_cast(glm::quat(cq.w, cq.x, cq.y, cq.z));
    glm::mat4 view = glm::inverse(camWorld);
    float aspect = static_cast<float>(sceneWidth_) / static_cast<float>(std::max(sceneHeight_, 1));
    // Camera space has x right, y up and z ahead: a left-handed projection keeps that picture unmirrored.
    glm::mat4 proj = glm::perspectiveLH_NO(2.0f * std::atan(camera->TanHalfView()), aspect, camera->nearClipPlane,
                                           camera->farClipPlane);
    // The lens shift moves the picture's centre: clip x and y lose shift times w (w is the depth here).
    proj[2][0] -= camera->lensShift.x;
    proj[2][1] -= camera->lensShift.y;
    glm::mat4 viewProj = proj * view;
    const Color bg = camera->backgroundColor;

    // What to draw, and the lights.
    std::vector<Item> opaque, seeThrough;
    std::vector<const LineRenderer*> lines;
    const Light* sun = nullptr;
    std::vector<const Light*> dirs, points, spots;
    for (const auto& go : scene.objects()) {
        if (go->destroyed || !go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (auto* l = dynamic_cast<const Light*>(c.get()); l && l->enabled) {
                if (l->type == LightType::Directional) {
                    if (!sun && l->shadows) sun = l;
                    else if (dirs.size() < 2) dirs.push_back(l);
                } else if (l->type == LightType::Spot) {
                    if (spots.size() < 2) spots.push_back(l);
                } else if (points.size() < 4) {
                    points.push_back(l);
                }
            }
            if (auto* lr = dynamic_cast<const LineRenderer*>(c.get()); lr && lr->enabled) lines.push_back(lr);
        }
        auto* mr = go->GetComponent<MeshRenderer>();
        auto* mf = go->GetComponent<MeshFilter>();
        if (!mr || !mf || !mr->enabled) continue;
        glm::mat4 model = WorldMatrix(go->transform);
        if (motion_ && !motion_->empty()) {  // drawn between the last two physics steps
            for (const Transform* t = &go->transform; t; t = t->parent()) {
                if (auto m = motion_->find(t); m != motion_->end()) {
                    model = m->second * model;
                    break;
                }
            }
        }
        if (std::fabs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;  // scaled to nothing
        Item item{mf, mr, model, glm::length(glm::vec3(model[3]) - camPos)};
        (mr->material.color.a < 0.999f ? seeThrough : opaque).push_back(item);
    }
    // A picture kept from the last frame (drawn smaller) serves again while everything it was drawn from stays.
    if (smallFbo_) {
        std::vector<float> key(glm::value_ptr(viewProj), glm::value_ptr(viewProj) + 16);
        auto add = [&key](std::initializer_list<float> v) { key.insert(key.end(), v); };
        auto addColor = [&add](const Color& c) { add({c.r, c.g, c.b, c.a}); };
        add({camPos.x, camPos.y, camPos.z});
        addColor(bg);
        for (const auto* list : {&opaque, &seeThrough}) {
            for (const Item& it : *list) {
                key.insert(key.end(), glm::value_ptr(it.model), glm::value_ptr(it.model) + 16);
                addColor(it.renderer->material.color);
                add({it.renderer->material.smoothness, static_cast<float>(std::hash<std::string>{}(
                                                           it.filter->mesh + "|" + it.renderer->material.name))});
            }
        }
        for (const Light* l : {sun}) {
            if (!l) continue;
            Vector3 f = l->transform().forward();
            add({f.x, f.y, f.z});
            addColor(l->color);
            add({l->intensity});
        }
        for (const auto* group : {&dirs, &points, &spots}) {
            for (const Light* l : *group) {
                Vector3 pos = l->transform().position(), f = l->transform().forward();
                add({pos.x, pos.y, pos.z, f.x, f.y, f.z, l->intensity, l->range, l->spotAngle});
                addColor(l->color);
            }
        }
        for (const LineRenderer* lr : lines) {
            for (int i = 0; i < lr->positionCount(); ++i) {
                Vector3 q = lr->GetPosition(i);
                add({q.x, q.y, q.z});
            }
            add({lr->startWidth, lr->endWidth});
            addColor(lr->material.color);
            for (const auto& k : lr->colorGradient.colorKeys) addColor(k.color);
            for (const auto& k : lr->colorGradient.alphaKeys) add({k.alpha, k.time});
        }
        if (keepUnchanged_ && sceneValid_ && key == sceneKey_) {
            sceneChanged_ = false;
            return;
        }
        sceneKey_ = std::move(key);
        sceneValid_ = true;
        ClearScene();
    }
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Discs on the board, for their contact shade.
    std::vector<glm::vec4> discs;
    const Item* board = nullptr;
    for (const Item& it : opaque) {
        if (it.filter->mesh == "board" && !board) board = &it;
        if (it.filter->mesh != "piece" && it.filter->mesh != "striker") continue;
        glm::vec3 centre(it.model[3]);
        float radius = 0.5f * glm::length(glm::vec3(it.model[0]));
        float bottom = centre.y - 0.5f * glm::length(glm::vec3(it.model[1]));
        discs.push_back({centre.x, centre.z, radius, bottom});
    }
    if (board) UpdateContactShade(board->filter->params, board->model, discs);
    if (!sun && !dirs.empty()) {
        sun = dirs.front();
        dirs.erase(dirs.begin());
    }

    // Shadow pass: an orthographic view from the sun over the board and its surroundings.
    glm::mat4 lightViewProj(1);
    bool shadows = sun && sun->shadows;
    glm::vec3 sunDir(0, -1, 0);
    if (sun) {
        Vector3 f = sun->transform().forward();
        sunDir = glm::normalize(glm::vec3(f.x, f.y, f.z));
    }
    // The shadow map is kept while the sun and every caster stay where they were (a still menu, pieces at rest).
    bool redrawShadows = false;
    if (shadows) {
        std::vector<float> key = {sunDir.x, sunDir.y, sunDir.z};
        for (const Item& it : opaque) {
            if (!it.renderer->castShadows) continue;
            const float* m = glm::value_ptr(it.model);
            key.insert(key.end(), m, m + 16);
        }
        redrawShadows = !shadowValid_ || key != shadowKey_;
        if (redrawShadows) shadowKey_ = std::move(key);
    }
    if (shadows) {
        const glm::vec3 centre(0, 0, 0);
        const float reach = 17.0f;
        glm::vec3 up = std::fabs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 lview = glm::lookAt(centre - sunDir * 60.0f, centre, up);
        lightViewProj = glm::ortho(-reach, reach, -reach, reach, 1.0f, 120.0f) * lview;
    }
    if (redrawShadows) {
        ++shadowPasses_;
        shadowValid_ = true;
        GLint prevFbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(U(shadowProgram_, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const Item& it : opaque) {
            // Shells seen from inside (the room, the backdrop) would shut the sun out of everything they surround.
            const std::string& mesh = it.filter->mesh;
            if (!it.renderer->castShadows || mesh == "hole" || mesh == "net" || mesh == "room" || mesh == "zen_backdrop" ||
                mesh == "zen_floor") {
                continue;
            }
            const GpuMesh& m = MeshOf(*it.filter);
            glUniformMatrix4fv(U(shadowProgram_, "uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
            ++drawCalls_;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
        glViewport(0, 0, sceneWidth_, sceneHeight_);
    }

    // Lit pass: the lights are gathered once, and each kind's program takes them when first used this frame.
    std::vector<glm::vec3> dirDir, dirColor, pointPos, pointColor, spotPos, spotDir, spotColor;
    std::vector<float> pointRange, spotRange, spotCos;
    auto color = [](const Light* l) { return glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity; };
    for (const Light* l : dirs) {
        dirDir.push_back(V(l->transform().forward()));
        dirColor.push_back(color(l));
    }
    for (const Light* l : points) {
        pointPos.push_back(V(l->transform().position()));
        pointColor.push_back(color(l));
        pointRange.push_back(std::max(l->range, 0.01f));
    }
    for (const Light* l : spots) {
        spotPos.push_back(V(l->transform().position()));
        spotDir.push_back(V(l->transform().forward()));
        spotColor.push_back(color(l));
        spotRange.push_back(std::max(l->range, 0.01f));
        spotCos.push_back(std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad));
    }
    const glm::vec3 sunColor = sun ? color(sun) : glm::vec3(0);
    auto vec3s = [](GLint at, const std::vector<glm::vec3>& v) {
        if (!v.empty()) glUniform3fv(at, static_cast<GLsizei>(v.size()), glm::value_ptr(v[0]));
    };
    auto floats = [](GLint at, const std::vector<float>& v) {
        if (!v.empty()) glUniform1fv(at, static_cast<GLsizei>(v.size()), v.data());
    };
    ++frameNumber_;
    // Filters of objects long gone are forgotten now and then (a scene reload makes new ones).
    constexpr long kForgetAfter = 600;
    if (frameNumber_ % kForgetAfter == 0) {
        std::erase_if(filterMeshes_, [&](const auto& e) { return frameNumber_ - e.second.usedFrame > kForgetAfter; });
    }
    auto useKind = [&](int kind) -> const LitProgram& {
        LitProgram& lp = litPrograms_[kind];
        glUseProgram(lp.id);
        if (lp.frame == frameNumber_) return lp;
        lp.frame = frameNumber_;
        glUniformMatrix4fv(lp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(lp.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform1f(lp.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
        glUniform3fv(lp.camPos, 1, glm::value_ptr(camPos));
        glUniform1i(lp.tex, 0);
        glUniform1i(lp.shadowMap, 1);
        glUniform1i(lp.sunOn, sun ? 1 : 0);
        glUniform1i(lp.sunShadow, shadows ? 1 : 0);
        glUniform3fv(lp.sunDir, 1, glm::value_ptr(sunDir));
        glUniform3fv(lp.sunColor, 1, glm::value_ptr(sunColor));
        // Light strengths as the scene gives them; the exposure brings the sum to a picture.
        glUniform1f(lp.exposure, kExposure);
        glUniform1i(lp.dirCount, static_cast<int>(dirs.size()));
        vec3s(lp.dirDir, dirDir);
        vec3s(lp.dirColor, dirColor);
        glUniform1i(lp.contact, 2);
        glUniform1i(lp.pointCount, static_cast<int>(points.size()));
        vec3s(lp.pointPos, pointPos);
        vec3s(lp.pointColor, pointColor);
        floats(lp.pointRange, pointRange);
        glUniform1i(lp.spotCount, static_cast<int>(spots.size()));
        vec3s(lp.spotPos, spotPos);
        vec3s(lp.spotDir, spotDir);
        vec3s(lp.spotColor, spotColor);
        floats(lp.spotRange, spotRange);
        floats(lp.spotCos, spotCos);
        return lp;
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, contactTex_);
    glActiveTexture(GL_TEXTURE0);

    auto drawItem = [&](const Item& it) {
        const MeshFilter& f = *it.filter;
        const Material& mat = it.renderer->material;
        const int kind = KindFor(f.mesh, mat.name);
        const LitProgram& lp = useKind(kind);
        const bool disc = IsDisc(f.mesh);
        const GpuMesh& m = MeshOf(f);
        glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(it.model));
        glUniformMatrix4fv(lp.model, 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(lp.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniformMatrix3fv(lp.normalMatF, 1, GL_FALSE, glm::value_ptr(normalMat));
        if (disc) {
            const glm::vec4 ring = RingTint(mat.name, mat.color);
            glUniform4f(lp.ringTint, ring.r, ring.g, ring.b, ring.a);
        }
        glUniform1f(lp.glow, GlowFor(mat.name));
        glUniform4f(lp.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        float smooth = kind == 6 ? std::max(mat.smoothness, 0.6f) : kind == 1 ? std::max(mat.smoothness, 0.45f)
                                                                              : mat.smoothness;
        glUniform1f(lp.smooth, smooth);
        // The grain's directions once per draw, not once per pixel.
        const glm::vec3 axis = GrainAxis(f);
        const glm::vec3 across1 = glm::normalize(std::fabs(axis.y) < 0.9f ? glm::cross(axis, glm::vec3(0, 1, 0))
                                                                          : glm::cross(axis, glm::vec3(1, 0, 0)));
        const glm::mat3 grain(axis, across1, glm::cross(axis, across1));
        glUniformMatrix3fv(lp.grain, 1, GL_FALSE, glm::value_ptr(grain));
        auto depth = f.params.find("depth");
        glUniform1f(lp.holeDepth, depth == f.params.end() ? 1.8f : depth->second);
        glBindTexture(GL_TEXTURE_2D, kind == 1 ? BoardTexture(f.params, mat.color.r, mat.color.g, mat.color.b)
                                     : disc                   ? DiscFaceTexture(f.mesh)
                                     : f.mesh == "zen_floor" ? ZenFloorTexture(f.params)
                                                              : whiteTex_);
        glBindVertexArray(m.vao);
        // A disc is closed: its far side is hidden anyway, and skipping it halves its triangles.
        if (disc) glEnable(GL_CULL_FACE);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        if (disc) glDisable(GL_CULL_FACE);
        ++drawCalls_;
    };
    // Near to far, the shells that surround everything last: hidden pixels are then never shaded.
    auto shell = [](const Item& it) { return it.filter->mesh == "room" || it.filter->mesh == "zen_backdrop"; };
    std::sort(opaque.begin(), opaque.end(), [&](const Item& a, const Item& b) {
        if (shell(a) != shell(b)) return shell(b);
        return a.distance < b.distance;
    });
    for (const Item& it : opaque) drawItem(it);
    if (!seeThrough.empty()) {
        std::sort(seeThrough.begin(), seeThrough.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& it : seeThrough) drawItem(it);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Aim lines: camera-facing ribbons from point 0 to point 1, on top of everything.
    std::vector<float> verts;
    for (const LineRenderer* lr : lines) {
        if (lr->positionCount() < 2) continue;
        glm::vec3 a = V(lr->GetPosition(0)), b = V(lr->GetPosition(1));
        if (!lr->useWorldSpace) {
            glm::mat4 m = WorldMatrix(lr->gameObject->transform);
            a = glm::vec3(m * glm::vec4(a, 1));
            b = glm::vec3(m * glm::vec4(b, 1));
        }
        glm::vec3 d = b - a;
        if (glm::length(d) < 1e-4f) continue;  // collapsed: nothing to show
        const Color tint = lr->material.color;
        const int pieces = 24;
        for (int i = 0; i < pieces; ++i) {
            for (int e = 0; e < 2; ++e) {
                float t = static_cast<float>(i + e) / pieces;
                glm::vec3 pt = a + d * t;
                glm::vec3 side = glm::cross(d, camPos - pt);
                side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1, 0, 0);
                float w = (lr->startWidth + (lr->endWidth - lr->startWidth) * t) * 0.5f;
                Color c = lr->colorGradient.Evaluate(t);
                for (float s : {-1.0f, 1.0f}) {
                    glm::vec3 q = pt + side * (w * s);
                    verts.insert(verts.end(), {q.x, q.y, q.z, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
                }
            }
        }
    }
    if (!verts.empty()) {
        // Each piece was written as (a-, a+, b-, b+): turn into two triangles per piece.
        std::vector<float> tris;
        const size_t stride = 7;
        for (size_t q = 0; q + 4 * stride <= verts.size(); q += 4 * stride) {
            for (int idx : {0, 1, 2, 2, 1, 3}) {
                tris.insert(tris.end(), verts.begin() + static_cast<long>(q + idx * stride),
                            verts.begin() + static_cast<long>(q + (idx + 1) * stride));
            }
        }
        glUseProgram(lineProgram_);
        glUniformMatrix4fv(U(lineProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(float)), tris.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size() / stride));
        ++drawCalls_;
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

// Comes after the interface has been drawn. `drawn` tells whether this frame has a picture at all;
// if not, ReadPicture refuses until one has. In both cases the window's own framebuffer is bound
// on return.
void Renderer::Resolve(bool drawn) {
    drawnThisFrame_ = drawn;
    if (!drawn) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (samples_ > 0 && !smallFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outFbo_);
        // Averages the samples into the single-sample picture. GL demands rectangles of the same
        // size for this, so a multisampled picture can't be scaled in the same step.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    presented_ = true;
}

// Copies the kept picture to the back buffer. With multisampling, Resolve has to run first,
// because outFbo_ gets its pixels there.
void Renderer::Present() {
    if (!outFbo_ || smallFbo_) return;  // a scene drawn smaller is already in the back buffer
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- picture read-back ----

bool Renderer::ReadPicture(std::vector<unsigned char>& rgba, int& w, int& h) const {
    // Gives the last finished picture as rows from the top down. On false the arguments are left
    // as they were: no frame has been resolved yet, there are no targets, or the latest frame drew
    // nothing.
    if (!presented_ || (!outFbo_ && !smallFbo_) || !drawnThisFrame_) return false;
    w = width_;
    h = height_;
    std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
    GLint prev = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
    // With a small scene the finished picture with its interface exists in the back buffer alone,
    // so the call has to come before the buffers are swapped. The earlier binding is put back
    // afterwards, so a screenshot doesn't disturb the caller's state.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, smallFbo_ ? 0 : outFbo_);
    if (smallFbo_) glReadBuffer(GL_BACK);  // the finished picture, until it is shown
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prev));
    // GL rows run bottom-up; pictures top-down.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // Row y of the result is row h - 1 - y of what GL returned: for a height of 3, the rows 0, 1,
    // 2 are taken from 2, 1, 0.
    for (int y = 0; y < h; ++y) std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
    return true;
}

}  // namespace carrom::window
