#include "game/ingame/pedal_keys.hpp"

#include <algorithm>

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "game/core/constants.hpp"
#include "game/ingame/game_controller.hpp"

using engine::Input;

namespace {
constexpr const char* kRace = "RacePressed";
constexpr const char* kReverse = "ReversePressed";
constexpr const char* kBrake = "BreakPressed";
constexpr const char* kLeft = "LeftTurn";
constexpr const char* kRight = "RightTurn";
}  // namespace

void PedalKeys::findButtons(engine::GameObject& controls) {
    buttons_.clear();
    std::vector<engine::Button*> found;
    controls.getComponentsInChildren(found, true);
    for (engine::Button* b : found)
        for (const auto& call : b->onPress)
            for (const char* op : {kRace, kReverse, kBrake, kLeft, kRight})
                if (call.opName() == op) buttons_.push_back({op, b});
    controls_ = &controls;
}

void PedalKeys::light(const std::string& op, bool on) {
    for (Lit& l : buttons_)
        if (l.op == op)
            if (engine::Button* b = l.button.get()) b->setLit(on);
}

void PedalKeys::update(GameController& gc, engine::GameObject* controls) {
    const bool controlsShown = controls && controls->activeInHierarchy();
    if (controls && controls != controls_.get()) findButtons(*controls);
    if (!controlsShown) {
        // The controls left the screen (tool controls, on foot): the accelerator lets go, but the brake is
        // forgotten without a release, as the on-screen pedal under a finger is: the brake the vehicle
        // manager has just set to hold the vehicle must stay on. Hidden, the buttons forget their look.
        if (race_) gc.RaceRelease();
        if (reverse_) gc.ReverseRelease();
        race_ = reverse_ = brake_ = false;
        return;
    }
    auto held = [](bool was, float v) { return v > (was ? kRelease : kPress); };
    const float vertical = Input::getAxis("Vertical");
    const bool race = held(race_, vertical) || held(race_, Input::getAxis("RightTrigger"));
    const bool reverse = !race && (held(reverse_, -vertical) || held(reverse_, Input::getAxis("LeftTrigger")));
    const bool brake = Input::getKey(engine::KeyCode::Space);
    // Let go first, so that going from one pedal straight to the other leaves the new one pressed.
    if (race_ && !race) gc.RaceRelease();
    if (reverse_ && !reverse) gc.ReverseRelease();
    if (brake_ && !brake) gc.BreakReleased();
    if (!race_ && race) gc.RacePressed();
    if (!reverse_ && reverse) gc.ReversePressed();
    if (!brake_ && brake) gc.BreakPressed();
    // Said every frame: a button hidden and shown again (the steering choice) has forgotten its look.
    light(kRace, race);
    light(kReverse, reverse);
    light(kBrake, brake);
    race_ = race;
    reverse_ = reverse;
    brake_ = brake;

    // Off Android the "Horizontal" axis steers, unless the wheel or the tilt does (the driving input).
    const bool axisSteers = engine::Application::platform() != engine::Platform::Android &&
                            !Constants::isSteeringWheel && !Constants::isSteertilt;
    const float steer = axisSteers ? Input::getAxis("Horizontal") : 0.0f;
    const bool left = steer <= -kSteerLit, right = steer >= kSteerLit;
    light(kLeft, left);
    light(kRight, right);
}
