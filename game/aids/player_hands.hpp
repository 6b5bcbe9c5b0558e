#pragma once
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"

namespace engine {
class Button;
class Joystick;
}  // namespace engine

/// What a player's hands do, and only that: fingers on the screen (taps on buttons at their centres,
/// pedals held down, a stick pushed), and a pad's steering stick. Buttons are reached as a finger reaches
/// them: shown, on the screen and not covered.
class PlayerHands {
public:
    /// Taps the button that calls op (as "Op" or "Op(arg)"); false when no finger can reach one.
    bool tap(const std::string& op);
    /// Whether a finger can reach a button that calls op now.
    bool canReach(const std::string& op) const;
    /// Holds or lets go of the button that calls op on its press (the pedals). Holding again is a no-op.
    bool hold(const std::string& op);
    void release(const std::string& op);
    bool holding(const std::string& op) const { return held_.count(op) > 0; }
    /// Pushes a stick: x right, y up, each -1..1 of its radius from its middle (0, 0 lets go). Each stick
    /// has a finger of its own, so two sticks can be pushed at once.
    void push(engine::Joystick& stick, const glm::vec2& deflection);
    /// Lets go of every stick, or of one.
    void releaseStick();
    void releaseStick(engine::Joystick& stick);
    /// The pad's steering stick, -1 (left) to 1 (right).
    void steer(float x);
    /// Lets go of everything.
    void releaseAll();
    /// Fingers on the screen now.
    int fingers() const;

private:
    struct Finger {
        int id;
        glm::vec2 at;
    };
    int nextId();
    void updateTouches() const;
    struct StickFinger {
        engine::Handle<engine::Joystick> stick;
        int id;
        glm::vec2 at;
    };
    std::map<std::string, Finger> held_;
    std::vector<StickFinger> sticks_;
    float steer_ = 0.0f;
    int lastId_ = 0;
};
