#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// One touch (or the mouse) as a UI element sees it.
struct PointerEventData {
    /// screen pixels, origin bottom-left
    glm::vec2 position{0.0f};
    int pointerId = 0;
};

/// Hands the pointer-down, drag and pointer-up events that reach its UI element to whoever registered
/// for them (the steering wheel, joysticks).
class PointerEventRelay : public Component {
    DELVECRAFT_COMPONENT(PointerEventRelay)
public:
    using Handler = std::function<void(const PointerEventData&)>;
    void addPointerDown(Handler h) { down_.push_back(std::move(h)); }
    void addDrag(Handler h) { drag_.push_back(std::move(h)); }
    void addPointerUp(Handler h) { up_.push_back(std::move(h)); }

    // Called by the UI's event system.
    void pointerDown(const PointerEventData& e) { send(down_, e); }
    void drag(const PointerEventData& e) { send(drag_, e); }
    void pointerUp(const PointerEventData& e) { send(up_, e); }

    static void reflect(Reflector<PointerEventRelay>&) {}

private:
    static void send(const std::vector<Handler>& hs, const PointerEventData& e) {
        for (size_t i = 0; i < hs.size(); ++i) hs[i](e);
    }
    std::vector<Handler> down_, drag_, up_;
};

}  // namespace engine
