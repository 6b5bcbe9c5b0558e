#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A UI element that calls operations of components when it is pressed, released and clicked
/// (released over itself after a press). The calls are set in the scene file.
class Button : public Component {
    DELVECRAFT_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<OpBinding> onPress;
    std::vector<OpBinding> onRelease;
    std::vector<OpBinding> onClick;

    bool isPressed() const { return pressed_; }

    // Called by the UI's event system.
    void pointerDown();
    void pointerUp(bool overButton);

    static void reflect(Reflector<Button>& r) {
        r.field("interactable", &Button::interactable)
            .field("onPress", &Button::onPress)
            .field("onRelease", &Button::onRelease)
            .field("onClick", &Button::onClick);
    }

private:
    static void call(const std::vector<OpBinding>& calls);
    bool pressed_ = false;
};

}  // namespace engine
