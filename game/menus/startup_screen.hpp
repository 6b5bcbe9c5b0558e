#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

/// The start-up scene's picture while the ad network starts: a bar that fills over the ads manager's
/// wait before the main menu (14 s of game time by default), and a line saying what is going on. The bar
/// stands still while the wait has not begun (offline, behind the no-internet dialog).
class StartupScreen : public engine::Component {
    DELVECRAFT_COMPONENT(StartupScreen)
  public:
    engine::Handle<engine::Image> bar;
    engine::Handle<engine::Text> status;

    void update() override;
    /// 0..1 of the wait gone by.
    float progress() const;

    static void reflect(engine::Reflector<StartupScreen>& r) {
        r.field("bar", &StartupScreen::bar).field("status", &StartupScreen::status);
    }

  private:
    float waited_ = 0.0f;
};
