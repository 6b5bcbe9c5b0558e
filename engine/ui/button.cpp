#include "engine/ui/button.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void Button::call(const std::vector<OpBinding>& calls) {
    // A call may change the scene (even destroy this button's object at the end of the frame);
    // the list itself lives until then.
    for (size_t i = 0; i < calls.size(); ++i) calls[i].invoke();
}

void Button::showLook(bool pressedLook) {
    const bool scale = pressedLook && pressedScale != 1.0f;
    if (scale != scaled_) {
        scaled_ = scale;
        transform().setLocalScale(glm::vec3(scale ? pressedScale : 1.0f));
    }
    auto* image = gameObject().getComponent<Image>();
    const bool tint = pressedLook && pressedColor.a > 0.0f && image;
    if (tint != tinted_) {
        tinted_ = tint;
        if (tint) {
            colorBefore_ = image->color;
            image->color = pressedColor;
        } else if (image) {
            image->color = colorBefore_;
        }
    }
}

void Button::setLit(bool on) {
    if (on == lit_) return;
    lit_ = on;
    showLook(pressed_ || lit_);
}

void Button::pointerDown() {
    if (!interactable) return;
    pressed_ = true;
    showLook(true);
    Handle<Component> self(this);
    call(onPress);
}

void Button::pointerUp(bool overButton) {
    if (!pressed_) return;
    pressed_ = false;
    restoreLook();
    Handle<Component> self(this);
    call(onRelease);
    if (self && overButton && interactable) call(onClick);
}

void Button::pointerUp(const glm::vec2& screen) {
    // The pressed look shrinks the button; whether the release is on it is judged at its full size.
    if (pressed_ && scaled_) {
        transform().setLocalScale(glm::vec3(1.0f));
        scaled_ = false;
    }
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    pointerUp(rt && rt->screenRect().contains(screen));
}

void Button::onDisable() {
    // Hidden, it forgets its press and whatever lit it: what shows it again says anew.
    pressed_ = false;
    lit_ = false;
    showLook(false);
}

}  // namespace engine
