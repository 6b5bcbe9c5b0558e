#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/reflect.hpp"

/// The operations the level scene's buttons call: pause and resume, restart, next level, main menu, the
/// objective's OK, the steering choice, the rating dialog, the switch between driving and tool controls,
/// the help screen's close, the bomb trigger, the driller's buttons and outside links.
class Generic_UI_Controllers : public engine::Component {
    DELVECRAFT_COMPONENT(Generic_UI_Controllers)
public:
    /// The switch-controls toggle: true while the tool controls are shown.
    bool temp = false;
    /// The how-to-play dialog has been shown once in this scene.
    bool isDone = false;

    void GamePause(bool isPause);
    /// The back key off the phone: pauses the level, or resumes it from the pause dialog; ignored while
    /// another dialog has play stopped.
    void BackPressed();
    void GameRestart();
    void GameCompleteRestart();
    void NextLevel();
    void MainMenu();
    /// From the end of the career on to free mode: the garage, where the player picks what to drive.
    void FreeMode();
    void ObjectiveOk();
    void SwitchSteer(int index);
    void SwitchControls();
    void HelpScreenCross();
    void RateUs();
    void RateUsOk();
    void RateUsLater();
    void OpenOtherLink(const std::string& url);
    void BombTrigger(engine::GameObject* btn);
    void DrillerActivate(bool isActive);

    void start() override;

    static void reflect(engine::Reflector<Generic_UI_Controllers>& r);

private:
    /// Shows the loading screen, waits 4 s of real time, hides the MREC and loads build index num.
    engine::Routine loadLLevel(int num);
    void click();
};
