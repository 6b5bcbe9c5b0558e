#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/core/color.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
class Button;
class Canvas;
class Component;
class Image;
class Text;
}  // namespace engine

/// Small builders for the service stand-ins' own screens (ads, consent, review prompt): UI made in code
/// on a canvas of their own in the persistent scene, measured in screen pixels.
namespace engine::sdk::overlay {

/// Where an element sits in its parent: anchor point (0..1 of the parent), which is also its pivot,
/// its offset from there and its size, in screen pixels.
struct Place {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f};
    /// Stretches over the whole parent instead (anchor, offset and size are ignored).
    bool fill = false;
};

/// Density-independent units to screen pixels at the screen's dpi (160 dpi = 1:1), rounded.
float dp(float units);

/// A root object with a canvas in the persistent scene, one canvas unit per screen pixel.
GameObject* makeRoot(const std::string& name, int sortingOrder);
/// Keeps the canvas at one unit per pixel when the screen size changes.
void fitToScreen(GameObject* root);

GameObject* panel(GameObject* parent, const std::string& name, const Place& place, Color color,
                  bool blocksTouches = true);
/// A panel over the whole screen that takes every touch and, while it is shown, every key, axis and tilt
/// from the game underneath: an ad, a consent dialog, the store's review sheet.
GameObject* screen(GameObject* parent, const std::string& name, Color color);
Text* label(GameObject* parent, const std::string& name, const Place& place, const std::string& text,
            float fontSize, Color color = Color::white());
/// A button that calls `op` of `target` (a registered component type) when clicked.
Button* button(GameObject* parent, const std::string& name, const Place& place, const std::string& caption,
               Component* target, std::string_view op, Color color = {0.25f, 0.25f, 0.25f, 1.0f});

}  // namespace engine::sdk::overlay
