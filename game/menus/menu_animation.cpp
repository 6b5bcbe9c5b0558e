/*
 * Small helpers that let menu scripts set animator flags, time their waits and scale buttons
 * without null checks: with no object or animator, setters do nothing and readings are 0.
 */
#include "game/menus/menu_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/animator.hpp"

namespace MenuAnimation {
namespace {
engine::Animator* animatorOf(engine::GameObject* obj) { return obj ? obj->getComponent<engine::Animator>() : nullptr; }
}  // namespace

void setBool(engine::GameObject* obj, const std::string& parameter, bool value) {
    if (auto* a = animatorOf(obj)) a->setBool(parameter, value);
}
float currentStateLength(engine::GameObject* obj) {
    auto* a = animatorOf(obj);
    // A caller that waits for this length goes on without delay when it is 0.
    return a ? a->currentState(0).length : 0.0f;
}
int clipsPlaying(engine::GameObject* obj) {
    auto* a = animatorOf(obj);
    return a ? a->clipCount(0) : 0;
}
}  // namespace MenuAnimation

void setButtonScale(engine::GameObject* obj, float s) {
    if (obj) obj->transform().setLocalScale({s, s, s});
}
