#pragma once

class GameController;

/// The pedals from the keyboard and a game pad: the "Vertical" axis pushed up (W, the up arrow, a stick
/// forward) or the right trigger is the accelerator, pushed down or the left trigger the reverse pedal,
/// and Space (a pad's A) the brake. They work the same operations as the on-screen pedals, and only when
/// they change, so an on-screen pedal held with the mouse is left alone while the keys rest. They count
/// only while the vehicle's controls are on screen (not on foot, not behind a tool's controls).
class PedalKeys {
  public:
    void update(GameController& controller, bool controlsShown);

    /// Analogue inputs past this press their pedal; they let go again below the lower mark.
    static constexpr float kPress = 0.4f, kRelease = 0.2f;

  private:
    bool race_ = false, reverse_ = false, brake_ = false;
};
