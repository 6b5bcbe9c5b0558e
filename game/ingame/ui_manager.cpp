/*
 * Turns game events into what the HUD shows. Between onEnable and onDisable its handlers listen to
 * EventManager, and most of them just switch objects on or off. The parking bar takes a longer
 * path: an event stores a target, repeating steps move the fill towards it, and a full bar raises
 * GameCompleteEvent, which comes back to GameComplete here. The objective dialog and the pause
 * both write the listener's volume, so whichever acts last decides it. The three outcome dialogs
 * share one flag, and the first outcome to arrive wins.
 */
#include "game/ingame/ui_manager.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"

using engine::GameObject;

namespace {
using H = engine::Handle<GameObject>;

// A handle that yields no object is skipped, so the handlers can pass their references straight in
// without checking them.
void show(const H& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}

// The parking bar: a step every 0.1 s of game time, each 0.0001 faster than the last.
constexpr float kBarStepPeriod = 0.1f;
// The step size itself grows, so the bar speeds up. If smooth and the bar both start at 0 with one
// repeat running, n steps reach 0.0001 * n * (n + 1) / 2: 133 steps give 0.8911 and 134 give
// 0.9045, so 0.9 is passed after about 13.4 s.
constexpr float kBarAcceleration = 0.0001f;
// Counts as full, so the bar completes without having to reach 1.
constexpr float kBarComplete = 0.9f;
// Draining stops below this level, which can leave a sliver rather than an exact 0.
constexpr float kBarEmpty = 0.01f;
// The mini objective slides out after this many seconds of game time.
constexpr float kMiniObjectiveSeconds = 6.0f;
// The last career level has no next level.
constexpr int kLastLevel = 10;

// Where a button sits: anchor is written to both anchorMin and anchorMax, which pins the button to
// one point of its parent.
struct Corner {
    glm::vec2 pivot, anchoredPosition, anchor;
};
// Canvas reference units.
constexpr Corner kBrakeBottomRight{{1.0f, 0.0f}, {-139.4f, 7.0f}, {1.0f, 0.0f}};
// The x offset is positive here and negative for the right-hand corner, since both lead inwards
// from their edge.
constexpr Corner kBrakeBottomLeft{{0.0f, 0.0f}, {50.0f, 7.0f}, {0.0f, 0.0f}};

// Finds the text on the object's first child, so the label has to stay child 0 in the scene. Gives
// null if the object, the child or its Text is absent.
engine::Text* labelOf(GameObject* o) {
    GameObject* c = o ? o->child(0) : nullptr;
    return c ? c->getComponent<engine::Text>() : nullptr;
}
}  // namespace

void UIManager::awake() {
    instance = this;
    // Silent until the first objective is closed (or the game is resumed).
    engine::AudioListener::setVolume(0.0f);
}

// Clears the pointer only if it still names this manager: another one may have woken in the
// meantime and taken it over.
void UIManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Each add here has a remove with the same event and method in onDisable; a new handler needs both
// lines, or the event would keep a pointer to a manager that is disabled or gone.
void UIManager::onEnable() {
    using E = EventManager;
    E::SwitchToolControlsEvent.add<&UIManager::SwitchVehicleCoontrols>(this);
    E::SwitchSteerControlEvent.add<&UIManager::SetSteerControlsUI>(this);
    E::StartEngineEvent.add<&UIManager::SetEngineStartButtons>(this);
    E::VehicleTransmitionTypeEvent.add<&UIManager::SetManualGearBox>(this);
    E::ParkingBarActiveEvent.add<&UIManager::ActiveParkingbar>(this);
    E::ParkingBarProgressEvent.add<&UIManager::ParkingBarProgress>(this);
    E::ObjectiveDialogeEvent.add<&UIManager::SetObjectDialoge>(this);
    E::GamePauseEvent.add<&UIManager::GamePause>(this);
    E::GameCompleteEvent.add<&UIManager::GameComplete>(this);
    E::GameFailEvent.add<&UIManager::GameFail>(this);
    E::GameTimeUpEvent.add<&UIManager::TimeUp>(this);
    E::HowToplayDialogeEvent.add<&UIManager::HowToplay>(this);
    E::ToolSelectEvent.add<&UIManager::EnableTool>(this);
    E::ShowHelpScreenEvent.add<&UIManager::ShowHelpScreen>(this);
    E::RateUSEvent.add<&UIManager::RateUsActive>(this);
    // Both answers to the rating dialog do the same thing here: they close it.
    E::RateUSLikeitEvent.add<&UIManager::RateUsDeactive>(this);
    E::RateUSNotNowEvent.add<&UIManager::RateUsDeactive>(this);
    E::GetInTheCarBtnEvent.add<&UIManager::GetInTheCar>(this);
    E::GetOutTheCarBtnEvent.add<&UIManager::GetOutTheCar>(this);
    E::SwitchTpsAndVehicleControlsEvent.add<&UIManager::SwitchTpsAndVehicleControls>(this);
    E::DrillerStatusEvent.add<&UIManager::DrillerBtnStatus>(this);
}

void UIManager::onDisable() {
    using E = EventManager;
    E::SwitchToolControlsEvent.remove<&UIManager::SwitchVehicleCoontrols>(this);
    E::SwitchSteerControlEvent.remove<&UIManager::SetSteerControlsUI>(this);
    E::StartEngineEvent.remove<&UIManager::SetEngineStartButtons>(this);
    E::VehicleTransmitionTypeEvent.remove<&UIManager::SetManualGearBox>(this);
    E::ParkingBarActiveEvent.remove<&UIManager::ActiveParkingbar>(this);
    E::ParkingBarProgressEvent.remove<&UIManager::ParkingBarProgress>(this);
    E::ObjectiveDialogeEvent.remove<&UIManager::SetObjectDialoge>(this);
    E::GamePauseEvent.remove<&UIManager::GamePause>(this);
    E::GameCompleteEvent.remove<&UIManager::GameComplete>(this);
    E::GameFailEvent.remove<&UIManager::GameFail>(this);
    E::GameTimeUpEvent.remove<&UIManager::TimeUp>(this);
    E::HowToplayDialogeEvent.remove<&UIManager::HowToplay>(this);
    E::ToolSelectEvent.remove<&UIManager::EnableTool>(this);
    E::ShowHelpScreenEvent.remove<&UIManager::ShowHelpScreen>(this);
    E::RateUSEvent.remove<&UIManager::RateUsActive>(this);
    E::RateUSLikeitEvent.remove<&UIManager::RateUsDeactive>(this);
    E::RateUSNotNowEvent.remove<&UIManager::RateUsDeactive>(this);
    E::GetInTheCarBtnEvent.remove<&UIManager::GetInTheCar>(this);
    E::GetOutTheCarBtnEvent.remove<&UIManager::GetOutTheCar>(this);
    E::SwitchTpsAndVehicleControlsEvent.remove<&UIManager::SwitchTpsAndVehicleControls>(this);
    E::DrillerStatusEvent.remove<&UIManager::DrillerBtnStatus>(this);
}

// ------------------------------------------------------------------ direct operations

void UIManager::AddTask() {
    // The bar's own value is the count of finished tasks; this class keeps no second counter that
    // could drift from it.
    if (auto* bar = taskBar.get()) bar->setValue(bar->value() + 1.0f);
}

// The slide-out is scheduled even when isActive is false. Since earlier ones stay scheduled, a
// message sent 4 s after another is closed by the first one's timer, 2 s later. The delay runs in
// game time, so it waits while the objective dialog holds the time scale at 0.
void UIManager::MiniObjective(bool isActive, const std::string& text) {
    GameObject* mini = miniObjective.get();
    if (auto* anim = mini ? mini->getComponent<engine::Animator>() : nullptr) anim->setBool("slidein", isActive);
    if (engine::Text* label = labelOf(mini)) label->text = text;
    // Every call schedules its own slide-out; earlier ones stay scheduled.
    invoke(&UIManager::MoveOutMiniMapObjective, kMiniObjectiveSeconds);
}

// Also a registered operation, so it can run ahead of its timer; a repeated run only sets the same
// flag and empties the text again.
void UIManager::MoveOutMiniMapObjective() {
    GameObject* mini = miniObjective.get();
    if (auto* anim = mini ? mini->getComponent<engine::Animator>() : nullptr) anim->setBool("slidein", false);
    if (engine::Text* label = labelOf(mini)) label->text.clear();
}

// Empty as soon as the slide-out begins, because the text is cleared together with the animator's
// flag, and also when there is no label.
std::string UIManager::miniObjectiveText() const {
    engine::Text* label = labelOf(miniObjective.get());
    return label ? label->text : std::string();
}

// Opening freezes game time and mutes the sound; closing undoes both. Closing writes fixed values
// of 1 instead of restoring earlier ones, so a different time scale or volume set before the
// dialog does not survive it.
void UIManager::SetObjectDialoge(bool isActive, const std::string& text) {
    show(ObjectiveDialoge, isActive);
    engine::Text* label = objectiveDialogeText.get();
    if (isActive) {
        // With the scale at 0, whatever counts in game time stands still too, including the
        // parking bar's steps.
        engine::Time::setTimeScale(0.0f);
        engine::AudioListener::setVolume(0.0f);
        if (label) label->text = text;
    } else {
        engine::Time::setTimeScale(1.0f);
        if (label) label->text.clear();
        engine::AudioListener::setVolume(1.0f);
    }
}

// ------------------------------------------------------------------ hub handlers

void UIManager::SwitchVehicleCoontrols(bool temp) {
    if (temp) {
        // The help screen is offered once per HUD, on the first switch to the tool controls.
        if (!helpScreenDone) {
            // Set before the event goes out, so a handler that switches the controls again during
            // the raise cannot offer the help a second time.
            helpScreenDone = true;
            EventManager::ShowHelpScreenEvent.raise(true);
        }
        show(VehicleControls, false);
        show(VehicleToolControls, true);
    } else {
        // Going back to driving leaves helpScreenDone set.
        show(VehicleControls, true);
        show(VehicleToolControls, false);
    }
}

void UIManager::SetSteerControlsUI(eSteerControlType type) {
    // Each case that goes on past the switch must set this, because it is dereferenced below
    // without a check; the default case returns while it is still null.
    const Corner* corner = nullptr;
    switch (type) {
        case eSteerControlType::SteeringWheel:
            show(SteeringWheel, true);
            show(SteerButtons, false);
            corner = &kBrakeBottomRight;
            break;
        case eSteerControlType::SteeringButton:
            show(SteeringWheel, false);
            show(SteerButtons, true);
            corner = &kBrakeBottomRight;
            break;
        case eSteerControlType::SteeringTilt:
            show(SteeringWheel, false);
            show(SteerButtons, false);
            corner = &kBrakeBottomLeft;
            break;
        default: return;  // an unknown choice changes nothing
    }
    GameObject* brake = BrakeButton.get();
    auto* rt = brake ? brake->getComponent<engine::RectTransform>() : nullptr;
    // The steering controls have already been switched by now; without a brake button only the
    // move is left out.
    if (!rt) return;
    rt->pivot = corner->pivot;
    rt->anchoredPosition = corner->anchoredPosition;
    rt->anchorMax = corner->anchor;
    rt->anchorMin = corner->anchor;
}

void UIManager::SetEngineStartButtons(bool temp) { show(EngineOnButton, temp); }

// Gear box and hand brake button exclude each other. Both choices also bring up VehicleControls,
// even if it was hidden before, and leave VehicleToolControls as it is. Any other value changes
// nothing.
void UIManager::SetManualGearBox(eVehicleTransmitionType type) {
    if (type == eVehicleTransmitionType::Manual) {
        show(VehicleControls, true);
        show(gearBox, true);
        show(HandBrakeButton, false);
    } else if (type == eVehicleTransmitionType::Automatic) {
        show(VehicleControls, true);
        show(gearBox, false);
        show(HandBrakeButton, true);
    }
}

void UIManager::ActiveParkingbar(bool temp) { show(parkingBar, temp); }

void UIManager::ParkingBarProgress(float temp) {
    // All running steps read this one target. After a call with 1 and then one with 0, a bar at
    // 0.5 only drains: the older fill step finds 0.5 above the target and leaves the level alone,
    // though it still adds to smooth.
    value = temp;
    // One more repeating step each call; none is ever stopped, and the latest value decides.
    if (temp > 0) invokeRepeating(&UIManager::SmoothBarFillpos, kBarStepPeriod, kBarStepPeriod);
    else invokeRepeating(&UIManager::SmoothBarFillNeg, kBarStepPeriod, kBarStepPeriod);
}

// The level lives in the fill image on the bar's first child, not in a field. Without that image
// it reads as 0, so the bar can never complete.
float UIManager::parkingBarLevel() const {
    GameObject* bar = parkingBar.get();
    GameObject* fill = bar ? bar->child(0) : nullptr;
    auto* img = fill ? fill->getComponent<engine::Image>() : nullptr;
    return img ? img->fillAmount() : 0.0f;
}

void UIManager::setParkingBarLevel(float level) {
    GameObject* bar = parkingBar.get();
    GameObject* fill = bar ? bar->child(0) : nullptr;
    if (auto* img = fill ? fill->getComponent<engine::Image>() : nullptr) img->setFillAmount(level);
}

// One step of filling. The level is compared before the step is added, so the bar comes to rest
// slightly above its target, not exactly on it.
void UIManager::SmoothBarFillpos() {
    smooth += kBarAcceleration;
    if (parkingBarLevel() <= value) setParkingBarLevel(parkingBarLevel() + smooth);
    if (parkingBarLevel() >= kBarComplete) {
        // Emptied before the event is raised, so handlers that look at the bar already find it at
        // 0.
        setParkingBarLevel(0.0f);
        EventManager::GameCompleteEvent.raise();
    }
}

// One step of draining, by the same growing amount: with smooth at 0.002 and the target at 0,
// smooth becomes 0.0021 and a level of 0.3 drops to 0.2979. smooth grows even when the level is
// left alone.
void UIManager::SmoothBarFillNeg() {
    smooth += kBarAcceleration;
    const float level = parkingBarLevel();
    if (level < value || level < kBarEmpty) return;
    setParkingBarLevel(level - smooth);
}

// Handles sound and dialog only; unlike the objective dialog, it does not touch the time scale.
void UIManager::GamePause(bool ispause) {
    engine::AudioListener::setVolume(ispause ? 0.0f : 1.0f);
    show(PauseDialoge, ispause);
}

void UIManager::GameComplete() {
    // The flag is shared with GameFail and TimeUp, and no handler clears it: once the level is
    // complete, a late time-up shows nothing, and a repeated completion is ignored as well.
    if (outcomeShown_) return;
    outcomeShown_ = true;
    show(GameCompleteDialoge, true);
    // The two tests differ on purpose above the last level: level 9 leaves the next button alone,
    // level 10 hides it and shows careerDone, and level 11 hides both.
    if (LevelManager::ActuallLevel >= kLastLevel) show(NextLevelButton, false);
    show(careerDone, LevelManager::ActuallLevel == kLastLevel);
}

void UIManager::GameFail() {
    if (outcomeShown_) return;
    outcomeShown_ = true;
    show(GameFailDialoge, true);
}

void UIManager::TimeUp() {
    if (outcomeShown_) return;
    outcomeShown_ = true;
    show(TimeUpDialoge, true);
}

void UIManager::HowToplay(bool isActive) { show(HowToPlayDialoge, isActive); }

// The index is the panel's position among the children of VehicleToolControls, so their order in
// the scene must match the indices sent with the event. It picks the panel only; whether the
// parent is visible is up to SwitchVehicleCoontrols.
void UIManager::EnableTool(int index) {
    GameObject* panels = VehicleToolControls.get();
    if (!panels) return;
    for (size_t i = 0; i < panels->childCount(); ++i)
        if (static_cast<int>(i) != index) panels->child(i)->setActive(false);
    // By now the loop has hidden every panel that does not match, so an index such as -1 or one
    // past the end leaves no panel open.
    if (index < 0 || static_cast<size_t>(index) >= panels->childCount()) {
        engine::Log::write("no tool panel for vehicle " + std::to_string(index));
        return;
    }
    panels->child(static_cast<size_t>(index))->setActive(true);
}

void UIManager::ShowHelpScreen(bool isActive) { show(helpScreen, isActive); }
void UIManager::RateUsActive() { show(RateUsDialoge, true); }
void UIManager::RateUsDeactive() { show(RateUsDialoge, false); }
void UIManager::GetInTheCar(bool temp) { show(GetInTheCarBtn, temp); }
void UIManager::GetOutTheCar(bool temp) { show(GetOutTheCarBtn, temp); }

// Driving and walking controls swap places: true shows the vehicle's, false the third person's.
void UIManager::SwitchTpsAndVehicleControls(bool temp) {
    show(VehicleControls, temp);
    show(ThirdPersonControls, !temp);
}

// Exactly one of the two buttons is asked to show for either value.
void UIManager::DrillerBtnStatus(bool isActive) {
    show(drillerOnBtn, isActive);
    show(drillerOffBtn, !isActive);
}

// ------------------------------------------------------------------ registration

const std::vector<std::pair<const char*, GameObject* (*)(const UIManager&)>>& UIManager::references() {
    using U = UIManager;
    // Built once, on the first call, and shared by all managers: the lambdas capture nothing, so
    // each is a plain function that reads whichever manager it is given. Text and slider
    // references yield the object they sit on, after a check, since an unset handle must not be
    // followed.
    static const std::vector<std::pair<const char*, GameObject* (*)(const UIManager&)>> refs = {
        {"EngineOnButton", [](const U& u) { return u.EngineOnButton.get(); }},
        {"SteerButtons", [](const U& u) { return u.SteerButtons.get(); }},
        {"SteeringWheel", [](const U& u) { return u.SteeringWheel.get(); }},
        {"BrakeButton", [](const U& u) { return u.BrakeButton.get(); }},
        {"HandBrakeButton", [](const U& u) { return u.HandBrakeButton.get(); }},
        {"gearBox", [](const U& u) { return u.gearBox.get(); }},
        {"VehicleControls", [](const U& u) { return u.VehicleControls.get(); }},
        {"VehicleToolControls", [](const U& u) { return u.VehicleToolControls.get(); }},
        {"ThirdPersonControls", [](const U& u) { return u.ThirdPersonControls.get(); }},
        {"drillerOnBtn", [](const U& u) { return u.drillerOnBtn.get(); }},
        {"drillerOffBtn", [](const U& u) { return u.drillerOffBtn.get(); }},
        {"parkingBar", [](const U& u) { return u.parkingBar.get(); }},
        {"HowToPlayDialoge", [](const U& u) { return u.HowToPlayDialoge.get(); }},
        {"ObjectiveDialoge", [](const U& u) { return u.ObjectiveDialoge.get(); }},
        {"objectiveDialogeText",
         [](const U& u) { return u.objectiveDialogeText ? &u.objectiveDialogeText->gameObject() : nullptr; }},
        {"miniObjective", [](const U& u) { return u.miniObjective.get(); }},
        {"PauseDialoge", [](const U& u) { return u.PauseDialoge.get(); }},
        {"GameCompleteDialoge", [](const U& u) { return u.GameCompleteDialoge.get(); }},
        {"GameFailDialoge", [](const U& u) { return u.GameFailDialoge.get(); }},
        {"TimeUpDialoge", [](const U& u) { return u.TimeUpDialoge.get(); }},
        {"RateUsDialoge", [](const U& u) { return u.RateUsDialoge.get(); }},
        {"NextLevelButton", [](const U& u) { return u.NextLevelButton.get(); }},
        {"careerDone", [](const U& u) { return u.careerDone.get(); }},
        {"helpScreen", [](const U& u) { return u.helpScreen.get(); }},
        {"GetInTheCarBtn", [](const U& u) { return u.GetInTheCarBtn.get(); }},
        {"GetOutTheCarBtn", [](const U& u) { return u.GetOutTheCarBtn.get(); }},
        {"BombTriggerBtn", [](const U& u) { return u.BombTriggerBtn.get(); }},
        {"taskBar", [](const U& u) { return u.taskBar ? &u.taskBar->gameObject() : nullptr; }},
        {"switchControlsBtn", [](const U& u) { return u.switchControlsBtn.get(); }},
        {"loading", [](const U& u) { return u.loading.get(); }},
    };
    return refs;
}

// The strings are the names by which these members are known outside the code, so renaming a
// member does not call for a new string, while changing a string does affect whatever uses it.
void UIManager::reflect(engine::Reflector<UIManager>& r) {
    using U = UIManager;
    r.field("EngineOnButton", &U::EngineOnButton).required();
    r.field("SteerButtons", &U::SteerButtons).required();
    r.field("SteeringWheel", &U::SteeringWheel).required();
    r.field("BrakeButton", &U::BrakeButton).required();
    r.field("HandBrakeButton", &U::HandBrakeButton).required();
    r.field("gearBox", &U::gearBox).required();
    r.field("VehicleControls", &U::VehicleControls).required();
    r.field("VehicleToolControls", &U::VehicleToolControls).required();
    r.field("ThirdPersonControls", &U::ThirdPersonControls).required();
    r.field("drillerOnBtn", &U::drillerOnBtn).required();
    r.field("drillerOffBtn", &U::drillerOffBtn).required();
    r.field("parkingBar", &U::parkingBar).required();
    r.field("HowToPlayDialoge", &U::HowToPlayDialoge).required();
    r.field("ObjectiveDialoge", &U::ObjectiveDialoge).required();
    r.field("objectiveDialogeText", &U::objectiveDialogeText).required();
    r.field("miniObjective", &U::miniObjective).required();
    r.field("PauseDialoge", &U::PauseDialoge).required();
    r.field("GameCompleteDialoge", &U::GameCompleteDialoge).required();
    r.field("GameFailDialoge", &U::GameFailDialoge).required();
    r.field("TimeUpDialoge", &U::TimeUpDialoge).required();
    r.field("RateUsDialoge", &U::RateUsDialoge).required();
    r.field("NextLevelButton", &U::NextLevelButton).required();
    // The one reference not marked required; GameComplete reaches it through show(), which accepts
    // its absence.
    r.field("careerDone", &U::careerDone);
    r.field("helpScreen", &U::helpScreen).required();
    r.field("GetInTheCarBtn", &U::GetInTheCarBtn).required();
    r.field("GetOutTheCarBtn", &U::GetOutTheCarBtn).required();
    r.field("BombTriggerBtn", &U::BombTriggerBtn).required();
    r.field("taskBar", &U::taskBar).required();
    r.field("switchControlsBtn", &U::switchControlsBtn).required();
    r.field("loading", &U::loading).required();

    // MiniObjective and SetObjectDialoge, the two that take a text, are not registered as
    // operations; they are reached by a direct call or, for the dialog, by its event.
    r.op("AddTask", &U::AddTask).op("MoveOutMiniMapObjective", &U::MoveOutMiniMapObjective);
    r.op("SwitchVehicleCoontrols", &U::SwitchVehicleCoontrols)
        .op("SetSteerControlsUI", &U::SetSteerControlsUI)
        .op("SetEngineStartButtons", &U::SetEngineStartButtons)
        .op("SetManualGearBox", &U::SetManualGearBox)
        .op("ActiveParkingbar", &U::ActiveParkingbar)
        .op("ParkingBarProgress", &U::ParkingBarProgress)
        .op("GamePause", &U::GamePause)
        .op("GameComplete", &U::GameComplete)
        .op("GameFail", &U::GameFail)
        .op("TimeUp", &U::TimeUp)
        .op("HowToplay", &U::HowToplay)
        .op("EnableTool", &U::EnableTool)
        .op("ShowHelpScreen", &U::ShowHelpScreen)
        .op("RateUsActive", &U::RateUsActive)
        .op("RateUsDeactive", &U::RateUsDeactive)
        .op("GetInTheCar", &U::GetInTheCar)
        .op("GetOutTheCar", &U::GetOutTheCar)
        .op("SwitchTpsAndVehicleControls", &U::SwitchTpsAndVehicleControls)
        .op("DrillerBtnStatus", &U::DrillerBtnStatus);
}
