#include "engine/ui/button.hpp"

namespace engine {

void Button::call(const std::vector<OpBinding>& calls) {
    // A call may change the scene (even destroy this button's object at the end of the frame);
    // the list itself lives until then.
    for (size_t i = 0; i < calls.size(); ++i) calls[i].invoke();
}

void Button::pointerDown() {
    if (!interactable) return;
    pressed_ = true;
    Handle<Component> self(this);
    call(onPress);
}

void Button::pointerUp(bool overButton) {
    if (!pressed_) return;
    pressed_ = false;
    Handle<Component> self(this);
    call(onRelease);
    if (self && overButton && interactable) call(onClick);
}

}  // namespace engine
