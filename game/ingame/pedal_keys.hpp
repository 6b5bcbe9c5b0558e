#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.hpp"

class GameController;
namespace engine {
class Button;
class GameObject;
}  // namespace engine

/// The pedals from the keyboard and a game pad: the "Vertical" axis pushed up (W, the up arrow, a stick
/// forward) or the right trigger is the accelerator, pushed down or the left trigger the reverse pedal,
/// and Space (a pad's A) the brake. They work the same operations as the on-screen pedals, and only when
/// they change, so an on-screen pedal held with the mouse is left alone while the keys rest. They count
/// only while the vehicle's controls are on screen (not on foot, not behind a tool's controls).
/// What the keys and the pad do shows on screen: the pedals they press look pressed, and so do the steering
/// buttons while the keyboard's or the pad's steering turns the wheels.
class PedalKeys {
  public:
    /// `controls`: the vehicle's driving controls, or nullptr; they count only while shown.
    void update(GameController& controller, engine::GameObject* controls);

    /// Analogue inputs past this press their pedal; they let go again below the lower mark.
    static constexpr float kPress = 0.4f, kRelease = 0.2f;
    /// The steering buttons light from this much of the "Horizontal" axis on.
    static constexpr float kSteerLit = 0.1f;

  private:
    /// The buttons under the controls that press `op` (the pedals' and the steering buttons' operations).
    void light(const std::string& op, bool on);
    void findButtons(engine::GameObject& controls);
    bool race_ = false, reverse_ = false, brake_ = false;
    engine::Handle<engine::GameObject> controls_;
    struct Lit {
        std::string op;
        engine::Handle<engine::Button> button;
    };
    std::vector<Lit> buttons_;
};
