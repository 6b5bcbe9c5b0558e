#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/render/camera_view.hpp"

namespace engine {

struct Material;
class Mesh;
class ParticleSystem;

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

/// The scene as one camera sees it.
struct ScenePass {
    CameraView camera;
    LightInfo light;
    std::vector<MeshDraw> opaque;
    /// far to near
    std::vector<MeshDraw> transparent;
    std::vector<const ParticleSystem*> particles;
};

/// Which picture a UI quad samples.
enum class UITextureKind { White, Font, Sprite };

/// A textured, tinted quad of the UI in screen pixels (origin bottom-left). Corners run bottom-left,
/// top-left, top-right, bottom-right of the unrotated element.
struct UIQuad {
    glm::vec2 corners[4];
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    Color color = Color::white();
    UITextureKind texture = UITextureKind::White;
    /// the sprite's name, for UITextureKind::Sprite
    std::string sprite;
};

/// Everything in a frame: the cameras' passes (lowest depth first), then the UI on top in draw order.
struct FrameDraw {
    /// pixels
    glm::ivec2 size{0};
    std::vector<ScenePass> passes;
    std::vector<UIQuad> ui;
    /// Clear colour when no camera draws.
    Color background = Color::black();
    /// Read the frame back after drawing it (screenshots).
    bool capture = false;
};

}  // namespace engine
