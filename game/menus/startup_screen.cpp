/*
 * Adds up game time once the main menu is scheduled and shows it, as a share of the ads manager's
 * delay, on a bar and in words; it loads no scene itself.
 */
#include "game/menus/startup_screen.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "game/services/ads_manager.hpp"

float StartupScreen::progress() const {
    const AdsManager* ads = AdsManager::existing();
    const float total = ads ? ads->sceneLoadDelayTime : 0.0f;
    // A missing manager or a delay of 0 gives 0 here, so nothing is divided by zero.
    return total > 0.0f ? std::clamp(waited_ / total, 0.0f, 1.0f) : 0.0f;
}

void StartupScreen::update() {
    const AdsManager* ads = AdsManager::existing();
    // The wait runs from when the ads manager schedules the main menu.
    if (ads && ads->mainMenuScheduled()) waited_ += engine::Time::deltaTime();
    if (engine::Image* b = bar.get()) b->setFillAmount(progress());
    if (engine::Text* t = status.get()) {
        const float p = progress();
        // With a 14 s wait, the last text comes at 7 s.
        t->text = p <= 0.0f ? "Checking the connection..." : p < 0.5f ? "Starting the site..." : "Almost ready...";
    }
}
