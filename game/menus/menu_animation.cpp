/*
 * Lets the menus drive animators and buttons without null checks of their own: a null object or a
 * missing animator makes the setters do nothing and the queries return 0.
 */
#include "game/menus/menu_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/button.hpp"

namespace MenuAnimation {
namespace {
engine::Animator* animatorOf(engine::GameObject* obj) { return obj ? obj->getComponent<engine::Animator>() : nullptr; }
}  // namespace

void setBool(engine::GameObject* obj, const std::string& parameter, bool value) {
    if (auto* a = animatorOf(obj)) a->setBool(parameter, value);
}
float currentStateLength(engine::GameObject* obj) {
    auto* a = animatorOf(obj);
    return a ? a->currentState(0).length : 0.0f;
}
int clipsPlaying(engine::GameObject* obj) {
    auto* a = animatorOf(obj);
    return a ? a->clipCount(0) : 0;
}
float stateLength(engine::GameObject* obj, const std::string& state) {
    auto* a = animatorOf(obj);
    // front() on an empty vector is undefined, so a layerless animator has to leave here.
    if (!a || a->layers.empty()) return 0.0f;
    // Names are compared exactly, case included: "Out" does not match "out". The first match wins.
    for (const auto& s : a->layers.front().states)
        if (s.name == state) return s.length;
    return 0.0f;
}
}  // namespace MenuAnimation

void setButtonScale(engine::GameObject* obj, float s) {
    if (obj) obj->transform().setLocalScale({s, s, s});
}

void setButtonsTakeTaps(engine::GameObject* obj, bool take) {
    if (!obj) return;
    std::vector<engine::Button*> buttons;
    obj->getComponentsInChildren(buttons);
    // Overwrites each button's flag without remembering it, so a button disabled for another
    // reason becomes tappable again when take is true.
    for (engine::Button* b : buttons) b->interactable = take;
}
