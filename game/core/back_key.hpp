#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// What the back key (Escape) does in a scene off the phone: the calls set in the scene (the level's
/// pause, the main menu's exit dialog, a menu's way back). On Android the back button keeps quitting
/// the game, and a scene without one of these quits on every platform.
class BackKey : public engine::Component {
    DELVECRAFT_COMPONENT(BackKey)
  public:
    std::vector<engine::OpBinding> onBack;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    /// Whether an active BackKey takes the back key from the quit: off Android, while one is active.
    static bool takesBackKey();

    static void reflect(engine::Reflector<BackKey>& r) { r.field("onBack", &BackKey::onBack); }
};
