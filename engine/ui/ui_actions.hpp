#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// Operations a scene's buttons can call to show or hide another object (a dialog) without code.
class UIActions : public Component {
    DELVECRAFT_COMPONENT(UIActions)
public:
    void Show(GameObject* obj) {
        if (obj) obj->setActive(true);
    }
    void Hide(GameObject* obj) {
        if (obj) obj->setActive(false);
    }
    static void reflect(Reflector<UIActions>& r) { r.op("Show", &UIActions::Show).op("Hide", &UIActions::Hide); }
};

}  // namespace engine
