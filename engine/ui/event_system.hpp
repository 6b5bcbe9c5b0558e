#pragma once
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"

namespace engine {

class Button;
class GameObject;
class PointerEventRelay;
class RectTransform;

/// Routes touches (and the mouse) to the UI: a press goes to the topmost active element under the
/// pointer that handles presses (a Button or a PointerEventRelay, on the hit element or above it);
/// drags and the release go to the element that got the press.
class UIEventSystem {
public:
    /// Positions in screen pixels, origin bottom-left.
    static void pointerDown(int pointerId, const glm::vec2& screen);
    static void pointerDrag(int pointerId, const glm::vec2& screen);
    static void pointerUp(int pointerId, const glm::vec2& screen);
    /// The object a press at this point would go to, or nullptr.
    static GameObject* hit(const glm::vec2& screen);
    /// The same with the draw order already taken (drawOrder(), nothing changed since).
    static GameObject* hit(const glm::vec2& screen, const std::vector<RectTransform*>& order);
    /// Every hittable element in draw order (first drawn first); the last under a point is on top.
    static std::vector<RectTransform*> drawOrder();
    static void reset();
    /// Drags of presses that began on no UI element (the world behind the HUD): position and the move
    /// since the last drag, in screen pixels. Cameras that orbit by drag listen to it.
    static Event<glm::vec2, glm::vec2>& screenDrag();
};

}  // namespace engine
