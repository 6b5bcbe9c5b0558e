#include "engine/ui/button.hpp"

#include "engine/ui/rect_transform.hpp"

namespace engine {

void Button::call(const std::vector<OpBinding>& calls) {
    // A call may change the scene (even destroy this button's object at the end of the frame);
    // the list itself lives until then.
    for (size_t i = 0; i < calls.size(); ++i) calls[i].invoke();
}

void Button::restoreLook() {
    if (!scaled_) return;
    scaled_ = false;
    transform().setLocalScale(glm::vec3(1.0f));
}

void Button::pointerDown() {
    if (!interactable) return;
    pressed_ = true;
    if (pressedScale != 1.0f) {
        transform().setLocalScale(glm::vec3(pressedScale));
        scaled_ = true;
    }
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
    if (pressed_) restoreLook();
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    pointerUp(rt && rt->screenRect().contains(screen));
}

void Button::onDisable() {
    pressed_ = false;
    restoreLook();
}

}  // namespace engine
