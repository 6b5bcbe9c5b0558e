/*
 * Holds the choice between career and free mode in one flag, shows it with two objects, and on
 * Play turns it into how many scenes to move on. Career() and Free() only set the choice; Play()
 * starts the leave animation and a routine that loads the scene after a wait.
 */
#include "game/menus/mode_selection.hpp"

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/menus/menu_animation.hpp"
#include "game/services/ads_manager.hpp"

void ModeSelection::start() {
    showChoice();
    AdsManager::instance()->ShowInterstitial();
}

void ModeSelection::showChoice() {
    // The two marks are set from the same flag, so they stay opposite.
    if (careerChosen) careerChosen->setActive(!free);
    if (freeChosen) freeChosen->setActive(free);
}

void ModeSelection::Career() {
    free = false;
    showChoice();
    EventManager::ClickSoundEvent.raise();
}

void ModeSelection::Free() {
    EventManager::ClickSoundEvent.raise();
    // Only free mode stores a level number here; Career() leaves the saved one as it is.
    engine::Prefs::SetInt(SavedKeys::levelno, LevelNumbers::freeMode);
    free = true;
    showChoice();
}

void ModeSelection::Back() {
    EventManager::ClickSoundEvent.raise();
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() - 1);
}

void ModeSelection::Play() {
    EventManager::ClickSoundEvent.raise();
    // Counted in build order: from index 1, career loads index 2, while free mode skips that scene
    // and loads index 3.
    int step = 1;
    if (free) {
        if (loading) loading->setActive(true);
        step = 2;
    }
    MenuAnimation::setBool(&gameObject(), "out", true);
    // The step is passed by value, as Play() returns while the routine is still waiting.
    startRoutine(SceneChange(step));
}

engine::Routine ModeSelection::SceneChange(int num) {
    // As many seconds as clips are playing on the base layer (normally one): a count, not a length.
    co_await engine::waitSeconds(static_cast<double>(MenuAnimation::clipsPlaying(&gameObject())));
    // Runs after the wait. Without an animator the clip count is 0, so the wait is for 0 seconds.
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() + num);
}

void ModeSelection::OpenOtherLink(const std::string& url) {
    EventManager::ClickSoundEvent.raise();
    engine::Application::openURL(url);
}

void ModeSelection::reflect(engine::Reflector<ModeSelection>& r) {
    r.field("loading", &ModeSelection::loading).required();
    r.field("careerChosen", &ModeSelection::careerChosen);
    r.field("freeChosen", &ModeSelection::freeChosen);
    r.op("Career", &ModeSelection::Career);
    r.op("Free", &ModeSelection::Free);
    r.op("Back", &ModeSelection::Back);
    r.op("Play", &ModeSelection::Play);
    r.op("OpenOtherLink", &ModeSelection::OpenOtherLink);
}
