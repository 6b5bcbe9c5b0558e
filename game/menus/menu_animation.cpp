#include "game/menus/menu_animation.hpp"

#include "engine/core/game_object.hpp"

namespace MenuAnimation {
void setBool(engine::GameObject*, const std::string&, bool) {}
float currentStateLength(engine::GameObject*) { return 0.0f; }
int clipsPlaying(engine::GameObject*) { return 0; }
}  // namespace MenuAnimation

void setButtonScale(engine::GameObject* obj, float s) {
    if (obj) obj->transform().setLocalScale({s, s, s});
}
