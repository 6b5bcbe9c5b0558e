#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/core/enums.hpp"

/// The level's heads-up display: driving and tool panels, the task bar, the parking bar, the sliding mini
/// objective and the dialogs. It follows the hub by showing and hiding its scene objects.
class UIManager : public engine::Component {
    DELVECRAFT_COMPONENT(UIManager)
public:
    using Obj = engine::Handle<engine::GameObject>;
    static inline UIManager* instance = nullptr;

    Obj EngineOnButton;
    Obj SteerButtons;
    Obj SteeringWheel;
    /// Moved to a corner by the steering layout; carries a RectTransform.
    Obj BrakeButton;
    Obj HandBrakeButton;
    Obj gearBox;
    Obj VehicleControls;
    /// Child k is the tool panel of vehicle k.
    Obj VehicleToolControls;
    Obj ThirdPersonControls;
    Obj drillerOnBtn;
    Obj drillerOffBtn;
    /// Its first child carries the image whose fill amount is the bar's level.
    Obj parkingBar;
    Obj HowToPlayDialoge;
    Obj ObjectiveDialoge;
    engine::Handle<engine::Text> objectiveDialogeText;
    /// Carries an animator with the boolean "slidein"; its first child carries the label.
    Obj miniObjective;
    Obj PauseDialoge;
    Obj GameCompleteDialoge;
    Obj GameFailDialoge;
    Obj TimeUpDialoge;
    Obj RateUsDialoge;
    Obj NextLevelButton;
    /// On the level-complete dialog after the career's last level: the career is done, and the way on to
    /// free mode.
    Obj careerDone;
    Obj helpScreen;
    Obj GetInTheCarBtn;
    Obj GetOutTheCarBtn;
    Obj BombTriggerBtn;
    engine::Handle<engine::Slider> taskBar;
    Obj switchControlsBtn;
    Obj loading;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Direct operations for mission code.
    /// One finished task: the task bar goes up by one.
    void AddTask();
    void MiniObjective(bool isActive, const std::string& text);
    void MoveOutMiniMapObjective();
    void SetObjectDialoge(bool isActive, const std::string& text);

    // Hub handlers, in the order they subscribe.
    void SwitchVehicleCoontrols(bool temp);
    void SetSteerControlsUI(eSteerControlType type);
    void SetEngineStartButtons(bool temp);
    void SetManualGearBox(eVehicleTransmitionType type);
    void ActiveParkingbar(bool temp);
    void ParkingBarProgress(float temp);
    void GamePause(bool ispause);
    void GameComplete();
    void GameFail();
    void TimeUp();
    void HowToplay(bool isActive);
    void EnableTool(int index);
    void ShowHelpScreen(bool isActive);
    void RateUsActive();
    void RateUsDeactive();
    void GetInTheCar(bool temp);
    void GetOutTheCar(bool temp);
    void SwitchTpsAndVehicleControls(bool temp);
    void DrillerBtnStatus(bool isActive);

    // The parking bar's repeating steps.
    void SmoothBarFillpos();
    void SmoothBarFillNeg();

    /// The parking bar's level (its image's fill amount), 0 when it has no image.
    float parkingBarLevel() const;
    /// The mini objective's label text.
    std::string miniObjectiveText() const;

    /// The HUD's references by field name, for the state dump (the text and the task bar by their objects).
    static const std::vector<std::pair<const char*, engine::GameObject* (*)(const UIManager&)>>& references();

    static void reflect(engine::Reflector<UIManager>& r);

private:
    void setParkingBarLevel(float level);
    bool helpScreenDone = false;
    /// The parking bar's current step and its target.
    float smooth = 0.0f;
    float value = 0.0f;
    /// An end dialog is up: a level ends once, with its first outcome.
    bool outcomeShown_ = false;
};
