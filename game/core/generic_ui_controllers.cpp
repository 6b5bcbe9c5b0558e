#include "game/core/generic_ui_controllers.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/constants.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/services/ads_manager.hpp"

using engine::Prefs;

namespace {
constexpr int kMainMenuScene = 1, kGarageScene = 4;
/// seconds of real time the loading screen stays before the next scene loads
constexpr double kLoadingSeconds = 4.0;

int thisScene() { return engine::SceneManager::activeScene().buildIndex(); }
}  // namespace

void Generic_UI_Controllers::click() { EventManager::ClickSoundEvent.raise(); }

void Generic_UI_Controllers::start() { AdsManager::instance()->HideBanner(); }

engine::Routine Generic_UI_Controllers::loadLLevel(int num) {
    if (UIManager* ui = UIManager::instance; ui && ui->loading) ui->loading->setActive(true);
    // Real time: the level may be paused or ended (time scale 0) when the player leaves it.
    co_await engine::waitRealSeconds(kLoadingSeconds);
    AdsManager::instance()->Hide_mRecBanner();
    engine::SceneManager::loadScene(num);
}

void Generic_UI_Controllers::GamePause(bool isPause) {
    if (isPause) {
        AdsManager::instance()->ShowInterstitial();
        engine::Time::setTimeScale(0.0f);
    } else {
        engine::Time::setTimeScale(1.0f);
    }
    click();
    EventManager::GamePauseEvent.raise(isPause);
}

void Generic_UI_Controllers::BackPressed() {
    const UIManager* ui = UIManager::instance;
    if (!ui) return;
    auto shown = [](const engine::Handle<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(ui->PauseDialoge)) {
        GamePause(false);
        return;
    }
    // Another dialog has play stopped or the level over (the objective, the steering choice, the full
    // map, an end dialog, the loading screen): the key leaves it to the dialog's own buttons.
    const bool busy = engine::Time::timeScale() == 0.0f || shown(ui->ObjectiveDialoge) ||
                      shown(ui->HowToPlayDialoge) || shown(ui->GameCompleteDialoge) ||
                      shown(ui->GameFailDialoge) || shown(ui->TimeUpDialoge) || shown(ui->RateUsDialoge) ||
                      shown(ui->loading);
    if (!busy) GamePause(true);
}

void Generic_UI_Controllers::GameRestart() {
    click();
    engine::Time::setTimeScale(1.0f);
    // The level the player started: the combined level starts again from its first stage.
    Prefs::SetInt(SavedKeys::levelno, LevelManager::ActuallLevel);
    startRoutine(loadLLevel(thisScene()));
}

void Generic_UI_Controllers::GameCompleteRestart() {
    click();
    engine::Time::setTimeScale(1.0f);
    Prefs::SetInt(SavedKeys::levelno, LevelManager::ActuallLevel);
    engine::Log::write("level num : " + std::to_string(LevelManager::ActuallLevel));
    startRoutine(loadLLevel(thisScene()));
}

void Generic_UI_Controllers::NextLevel() {
    click();
    engine::Time::setTimeScale(1.0f);
    // "levelno" already holds the next level, stored when the level was completed.
    startRoutine(loadLLevel(thisScene()));
}

void Generic_UI_Controllers::MainMenu() {
    // The menus are heard again after a level end has muted the game.
    engine::AudioListener::setVolume(1.0f);
    click();
    engine::Time::setTimeScale(1.0f);
    startRoutine(loadLLevel(kMainMenuScene));
}

void Generic_UI_Controllers::FreeMode() {
    engine::AudioListener::setVolume(1.0f);
    click();
    engine::Time::setTimeScale(1.0f);
    Prefs::SetInt(SavedKeys::levelno, LevelNumbers::freeMode);
    startRoutine(loadLLevel(kGarageScene));
}

void Generic_UI_Controllers::ObjectiveOk() {
    click();
    EventManager::ObjectiveDialogeEvent.raise(false, "");
    if (!isDone) {
        isDone = true;
        EventManager::HowToplayDialogeEvent.raise(true);
    }
}

void Generic_UI_Controllers::SwitchSteer(int index) {
    EventManager::HowToplayDialogeEvent.raise(false);
    EventManager::SwitchSteerControlEvent.raise(static_cast<eSteerControlType>(index));
    Constants::isSteeringWheel = index == 1;
    Constants::isSteerButton = index == 2;
    Constants::isSteertilt = index != 1 && index != 2;
    engine::Time::setTimeScale(1.0f);
}

void Generic_UI_Controllers::SwitchControls() {
    // The toggle goes from what is on screen: a mission may have brought the tool panel up by itself (the
    // excavator's work place, the dump site), and the next tap must take it away again.
    const UIManager* ui = UIManager::instance;
    const engine::GameObject* tools = ui ? ui->VehicleToolControls.get() : nullptr;
    temp = tools ? !tools->activeInHierarchy() : !temp;
    EventManager::SwitchToolControlsEvent.raise(temp);
    // A pedal held while its panel goes away never sees its release.
    if (GameController* gc = GameController::gameControllers) gc->resetInputs();
}

void Generic_UI_Controllers::HelpScreenCross() { EventManager::ShowHelpScreenEvent.raise(false); }

void Generic_UI_Controllers::RateUs() {
    click();
    AdsManager::instance()->RateUs();
}

void Generic_UI_Controllers::RateUsOk() {
    click();
    AdsManager::instance()->RateUs();
    EventManager::RateUSLikeitEvent.raise();
    Prefs::SetInt(SavedKeys::rateuscount, -1);
}

void Generic_UI_Controllers::RateUsLater() {
    click();
    EventManager::RateUSNotNowEvent.raise();
}

void Generic_UI_Controllers::OpenOtherLink(const std::string& url) {
    click();
    engine::Application::openURL(url);
}

void Generic_UI_Controllers::BombTrigger(engine::GameObject* btn) {
    if (btn) btn->setActive(false);
    EventManager::DetonateBombEvent.raise();
}

void Generic_UI_Controllers::DrillerActivate(bool isActive) {
    click();
    EventManager::DrillerStatusEvent.raise(isActive);
}

void Generic_UI_Controllers::reflect(engine::Reflector<Generic_UI_Controllers>& r) {
    using G = Generic_UI_Controllers;
    r.op("GamePause", &G::GamePause)
        .op("BackPressed", &G::BackPressed)
        .op("GameRestart", &G::GameRestart)
        .op("GameCompleteRestart", &G::GameCompleteRestart)
        .op("NextLevel", &G::NextLevel)
        .op("FreeMode", &G::FreeMode)
        .op("MainMenu", &G::MainMenu)
        .op("ObjectiveOk", &G::ObjectiveOk)
        .op("SwitchSteer", &G::SwitchSteer)
        .op("SwitchControls", &G::SwitchControls)
        .op("HelpScreenCross", &G::HelpScreenCross)
        .op("RateUs", &G::RateUs)
        .op("RateUsOk", &G::RateUsOk)
        .op("RateUsLater", &G::RateUsLater)
        .op("OpenOtherLink", &G::OpenOtherLink)
        .op("BombTrigger", &G::BombTrigger)
        .op("DrillerActivate", &G::DrillerActivate);
}
