#pragma once
#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A directional light, like the sun: it shines along its object's forward (+z) over the whole scene.
/// The scene is lit by the one enabled last; with none, by a default sun from above.
class Light : public Component {
    DELVECRAFT_COMPONENT(Light)
  public:
    Color color = Color::white();
    /// multiplies the colour
    float intensity = 1.0f;
    /// the light every surface gets from the sky, whichever way it faces
    Color ambient{0.38f, 0.40f, 0.46f, 1.0f};

    /// The direction the light travels, in world space (unit length).
    glm::vec3 direction() const;

    void onEnable() override;
    void onDisable() override;
    /// The light that lights the scene, or nullptr.
    static Light* main();

    static void reflect(Reflector<Light>& r) {
        r.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambient", &Light::ambient);
    }
};

}  // namespace engine
