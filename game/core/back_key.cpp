#include "game/core/back_key.hpp"

#include <algorithm>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"

namespace {
std::vector<BackKey*>& activeKeys() {
    static std::vector<BackKey*> keys;
    return keys;
}
}  // namespace

void BackKey::onEnable() { activeKeys().push_back(this); }

void BackKey::onDisable() {
    auto& keys = activeKeys();
    keys.erase(std::remove(keys.begin(), keys.end(), this), keys.end());
}

bool BackKey::takesBackKey() {
    return engine::Application::platform() != engine::Platform::Android && !activeKeys().empty();
}

void BackKey::update() {
    if (!takesBackKey() || !engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    // A call may change the scene; the list lives until the end of the frame.
    for (size_t i = 0; i < onBack.size(); ++i)
        onBack[i].invoke();
}
