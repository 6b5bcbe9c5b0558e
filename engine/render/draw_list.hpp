#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/terrain_patches.hpp"
#include "engine/terrain/terrain.hpp"

namespace engine {

struct Material;
class Mesh;
class ParticleSystem;

/// The terrain as one view sees it: the patches in view, each at its level of detail.
struct TerrainDraw {
    const TerrainPatches* patches = nullptr;
    /// world position of the terrain's corner
    glm::vec3 origin{0.0f};
    std::vector<TerrainPatchDraw> visible;
    /// how the alphamap's layers look, in layer order
    std::vector<TerrainLayer> layers;
};

/// One mesh to draw this frame.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    /// squared metres from the camera (transparent surfaces draw far to near)
    float distance2 = 0.0f;
};

struct LightInfo {
    /// where the light travels, world space, unit length
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.38f, 0.40f, 0.46f};
};

/// The light's view for the shadows of one pass: a square depth picture of what casts them.
struct ShadowDraw {
    /// world space to the light's clip space (an orthographic box around the part of the scene in view)
    glm::mat4 lightViewProj{1.0f};
    /// pixels on a side
    int size = 1024;
    /// opaque, lit meshes in the light's box
    std::vector<MeshDraw> casters;
};

/// The scene as one camera sees it.
struct ScenePass {
    CameraView camera;
    LightInfo light;
    /// drawn after the opaque meshes (which hide parts of it), when the scene has one
    std::optional<TerrainDraw> terrain;
    /// near to far
    std::vector<MeshDraw> opaque;
    /// far to near
    std::vector<MeshDraw> transparent;
    std::vector<const ParticleSystem*> particles;
    /// when the camera asks for shadows and a light casts them
    std::optional<ShadowDraw> shadow;
};

/// Which picture a UI quad samples.
enum class UITextureKind { White, Font, Sprite, Target };

/// A textured, tinted quad of the UI in screen pixels (origin bottom-left). Corners run bottom-left,
/// top-left, top-right, bottom-right of the unrotated element.
struct UIQuad {
    glm::vec2 corners[4];
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    /// When set, the texture coordinates of the four corners one by one (a turned part of a picture),
    /// in place of uvMin and uvMax.
    bool cornerUVs = false;
    glm::vec2 uvs[4]{};
    Color color = Color::white();
    UITextureKind texture = UITextureKind::White;
    /// the sprite's name, for UITextureKind::Sprite
    std::string sprite;
    /// the off-screen picture's index in FrameDraw::targets, for UITextureKind::Target
    int target = -1;
};

/// A view drawn into a picture of its own before the frame (a map), which UI quads then show.
struct TargetPass {
    ScenePass pass;
    /// pixels
    glm::ivec2 size{0};
    /// A picture kept from frame to frame: which one it is (0: none, drawn again every frame) and what it
    /// shows (its owner bumps the version when the picture must be drawn again).
    std::uint64_t key = 0, version = 0;
    /// The renderer holds this key's picture at this version and size (Renderer::holdsPicture): it is shown
    /// as it is, and `pass` was not gathered.
    bool kept = false;
};

/// Everything in a frame: the off-screen pictures, the cameras' passes (lowest depth first), then the UI
/// on top in draw order.
struct FrameDraw {
    /// pixels
    glm::ivec2 size{0};
    std::vector<TargetPass> targets;
    std::vector<ScenePass> passes;
    std::vector<UIQuad> ui;
    /// Clear colour when no camera draws.
    Color background = Color::black();
    /// Read the frame back after drawing it (screenshots).
    bool capture = false;
};

}  // namespace engine
