#pragma once
#include <string>

namespace engine {
class GameObject;
}

/// What the menus ask of an object's animator. Kept in one place so the menus do not depend on the
/// animator's details.
namespace MenuAnimation {
void setBool(engine::GameObject* obj, const std::string& parameter, bool value);
/// Length in seconds of the current state on the base layer (0 without an animator).
float currentStateLength(engine::GameObject* obj);
/// Number of clips playing on the base layer (0 without an animator).
int clipsPlaying(engine::GameObject* obj);
/// Length in seconds of the base layer's state of that name (0 without an animator or such a state).
float stateLength(engine::GameObject* obj, const std::string& state);
}  // namespace MenuAnimation

/// Sets a button's local scale in all three axes: 0.8 pressed, 1 released.
void setButtonScale(engine::GameObject* obj, float s);

/// Whether the buttons in obj's tree take taps (a dialog on its way out takes none).
void setButtonsTakeTaps(engine::GameObject* obj, bool take);
