// Our OpenGL 3.3 renderer of the scene's render model: lit meshes made in code with a soft shadow from the
// directional light, point lights, the board's printed picture, and the aim line drawn on top. It draws into an
// off-screen picture that stays readable after it is shown (screenshots); a software renderer draws the scene into
// its own picture (smaller in a large window) and takes it through an edge filter straight into the window's back
// buffer, readable until it is shown.
#pragma once
#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include <future>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/ContactShade.h"
#include "app/window/Pictures.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"

namespace carrom::window {

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the shadow map; false with a reason when the GL cannot.
    bool Init(int samples, std::string& error);
    // Starts a frame of this many drawable pixels: binds the off-screen picture and clears it.
    void BeginFrame(int drawableWidth, int drawableHeight);
    // World corrections of moving bodies (and their children) for this frame's drawing (DrawnMotion); null: none.
    void SetDrawnMotion(const std::unordered_map<const engine::Transform*, glm::mat4>* corrections) {
        motion_ = corrections;
    }
    // Draws every active, enabled mesh of the scene and the aim lines, seen from the main camera.
    void DrawScene(engine::Scene& scene);
    // Ends the scene's picture: scaled up to the window when it was drawn smaller; the interface draws next.
    void EndScene();
    // Whether this frame's scene differs from the last one drawn (a scene drawn smaller is kept, and drawn again
    // only when the camera, an object, a material, a light or an aim line changed).
    bool sceneChanged() const { return sceneChanged_; }
    // false: draw the scene every frame, changed or not.
    void SetKeepUnchangedScene(bool keep) { keepUnchanged_ = keep; }
    // Ends drawing (the interface too): the finished picture, kept until the next one is finished.
    void Resolve(bool drawn = true);  // drawn false: nothing new was drawn, the shown picture stays
    // Copies the finished picture to the window's back buffer (then swap).
    void Present();
    // The last finished picture, rows top first, RGBA (drawn smaller: only between Resolve and the swap, where the
    // window's frame hooks take screenshots).
    bool ReadPicture(std::vector<unsigned char>& rgba, int& width, int& height) const;

    int drawCalls() const { return drawCalls_; }
    bool software() const { return software_; }
    // The share of the window's size the scene is drawn at (1 on a graphics card; on a software renderer, whose
    // cost grows with the pixels shaded, less in a window larger than 960x540). The interface is always drawn at
    // the full size.
    float renderScale() const { return renderScale_; }
    // Shadow-map passes drawn so far (the map is kept while nothing that casts a shadow moves).
    long shadowPasses() const { return shadowPasses_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    const GpuMesh& MeshFor(const std::string& name, const std::map<std::string, float>& params);
    // The mesh an object's filter shows (cut coarser on a software renderer), remembered per filter so that a
    // frame's draws skip building the cache's key.
    const GpuMesh& MeshOf(const engine::MeshFilter& filter);
    GLuint BoardTexture(const std::map<std::string, float>& params, float r, float g, float b);
    void PollBoardPictures();  // a board picture drawn in full since the last frame takes the small one's place
    bool Anisotropic() const;
    GLuint DiscFaceTexture(const std::string& mesh);
    GLuint ZenFloorTexture(const std::map<std::string, float>& params);
    void UpdateContactShade(const std::map<std::string, float>& params, const glm::mat4& model,
                            const std::vector<glm::vec4>& discs);
    void MakeTargets(int width, int height);
    GLuint SceneTarget() const;
    void ClearScene();  // where the scene is drawn: the smaller picture, the multisampled or the shown one
    void FreeTargets();

    // A lit program (one per kind of material) and where its uniforms are.
    struct LitProgram {
        GLuint id = 0;
        GLint model = -1, normalMat = -1, normalMatF = -1, ringTint = -1, glow = -1, color = -1, smooth = -1,
              grain = -1, holeDepth = -1;  // each draw's
        GLint viewProj = -1, lightViewProj = -1, shadowTexel = -1, camPos = -1, tex = -1, shadowMap = -1,
              sunOn = -1, sunShadow = -1, sunDir = -1, sunColor = -1, exposure = -1, dirCount = -1, dirDir = -1,
              dirColor = -1, contact = -1, pointCount = -1, pointPos = -1, pointColor = -1,
              pointRange = -1, spotCount = -1, spotPos = -1, spotDir = -1, spotColor = -1, spotRange = -1,
              spotCos = -1;  // the frame's, the same for every draw
        long frame = -1;  // the frame whose shared values it holds
        void Locate();
    };
    static constexpr int kKinds = 11;  // kinds of material (KindFor)
    LitProgram litPrograms_[kKinds];
    long frameNumber_ = 0;
    GLuint shadowProgram_ = 0, lineProgram_ = 0, scaleProgram_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 2048;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint outFbo_ = 0, outColor_ = 0;
    GLuint smallFbo_ = 0, smallColor_ = 0, smallDepth_ = 0;  // a software renderer's scene picture (renderScale_)
    int width_ = 0, height_ = 0, samples_ = 4;
    int sceneWidth_ = 0, sceneHeight_ = 0;  // the size the scene is drawn at
    float renderScale_ = 1.0f;
    std::vector<float> shadowKey_;  // what the kept shadow map was drawn from
    std::vector<float> sceneKey_;   // what the kept smaller scene picture was drawn from
    bool sceneValid_ = false;
    bool sceneChanged_ = true;
    bool drawnThisFrame_ = true;
    bool keepUnchanged_ = true;
    bool shadowValid_ = false;
    long shadowPasses_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint whiteTex_ = 0;
    GLuint contactTex_ = 0;
    GLuint pieceFaceTex_ = 0, strikerFaceTex_ = 0;  // the discs' turned faces (DrawDiscFace)
    GLuint zenFloorTex_ = 0;                         // the zen ground's raked sand (DrawRakedSand)
    ContactShade contactShade_;
    std::map<std::string, GpuMesh> meshes_;
    struct FilterMesh {
        std::string name;
        std::map<std::string, float> params;
        const GpuMesh* mesh = nullptr;
        long usedFrame = 0;
    };
    std::map<const engine::MeshFilter*, FilterMesh> filterMeshes_;  // checked by name and parameters on use
    struct BoardPicture {
        GLuint tex = 0;
        std::future<std::vector<Picture>> full;  // the full-size picture's levels, until they are uploaded
    };
    std::map<std::string, BoardPicture> boardTextures_;
    std::set<std::string> unknownLogged_;
    const std::unordered_map<const engine::Transform*, glm::mat4>* motion_ = nullptr;
    int drawCalls_ = 0;
    bool software_ = false;
    bool presented_ = false;
};

}  // namespace carrom::window
