#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A UI element that calls operations of components when it is pressed, released and clicked
/// (released over itself after a press). The calls are set in the scene file. It looks pressed while a finger
/// holds it, and while what it does is done from elsewhere (a key, a pad: see setLit).
class Button : public Component {
    DELVECRAFT_COMPONENT(Button)
public:
    bool interactable = true;
    /// Uniform scale of the element while it is held (the pressed look is 0.8); 1 leaves it alone.
    /// It goes back to 1 on release.
    float pressedScale = 1.0f;
    /// The colour of its image while it looks pressed; fully transparent (the default) leaves the colour alone.
    Color pressedColor = Color::clear();
    std::vector<OpBinding> onPress;
    std::vector<OpBinding> onRelease;
    std::vector<OpBinding> onClick;

    bool isPressed() const { return pressed_; }
    /// The pressed look without a press: the keyboard or a pad does what the button does. Calls nothing.
    void setLit(bool on);
    bool isLit() const { return lit_; }
    /// It looks pressed: held by a finger or lit.
    bool looksPressed() const { return pressed_ || lit_; }

    // Called by the UI's event system.
    void pointerDown();
    void pointerUp(bool overButton);
    /// Release at a screen point: a click when the point lies on the button as it looks unpressed.
    void pointerUp(const glm::vec2& screen);

    /// A button that stops being active forgets its press without calling anything.
    void onDisable() override;

    static void reflect(Reflector<Button>& r) {
        r.field("interactable", &Button::interactable)
            .field("pressedScale", &Button::pressedScale)
            .field("pressedColor", &Button::pressedColor)
            .field("onPress", &Button::onPress)
            .field("onRelease", &Button::onRelease)
            .field("onClick", &Button::onClick);
    }

private:
    static void call(const std::vector<OpBinding>& calls);
    /// The pressed look on or off, as a press or the lit state asks.
    void showLook(bool pressedLook);
    void restoreLook() { showLook(lit_); }
    bool pressed_ = false;
    bool lit_ = false;
    bool scaled_ = false;
    bool tinted_ = false;
    Color colorBefore_;
};

}  // namespace engine
