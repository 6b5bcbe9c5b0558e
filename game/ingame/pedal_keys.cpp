#include "game/ingame/pedal_keys.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "game/ingame/game_controller.hpp"

using engine::Input;

void PedalKeys::update(GameController& gc, bool controlsShown) {
    if (!controlsShown) {
        // The controls left the screen (tool controls, on foot): the accelerator lets go, but the brake is
        // forgotten without a release, as the on-screen pedal under a finger is: the brake the vehicle
        // manager has just set to hold the vehicle must stay on.
        if (race_) gc.RaceRelease();
        if (reverse_) gc.ReverseRelease();
        race_ = reverse_ = brake_ = false;
        return;
    }
    auto held = [](bool was, float v) { return v > (was ? kRelease : kPress); };
    const float vertical = controlsShown ? Input::getAxis("Vertical") : 0.0f;
    const bool race = controlsShown && (held(race_, vertical) || held(race_, Input::getAxis("RightTrigger")));
    const bool reverse =
        controlsShown && !race && (held(reverse_, -vertical) || held(reverse_, Input::getAxis("LeftTrigger")));
    const bool brake = controlsShown && Input::getKey(engine::KeyCode::Space);
    // Let go first, so that going from one pedal straight to the other leaves the new one pressed.
    if (race_ && !race) gc.RaceRelease();
    if (reverse_ && !reverse) gc.ReverseRelease();
    if (brake_ && !brake) gc.BreakReleased();
    if (!race_ && race) gc.RacePressed();
    if (!reverse_ && reverse) gc.ReversePressed();
    if (!brake_ && brake) gc.BreakPressed();
    race_ = race;
    reverse_ = reverse;
    brake_ = brake;
}
