/*
 * Declares the events through which the game's parts reach each other, each typed by the payload
 * its listeners receive. As static inline members they can be defined in this header and still be
 * one object for the whole program. An event added here also needs an entry in eventCatalog() to
 * be raised by name or traced.
 */
#pragma once
#include <string>

#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/enums.hpp"

/// The hub: class-wide events that components raise and listen to instead of holding each other.
/// Listeners subscribe in onEnable() and unsubscribe in onDisable():
///   EventManager::VehicleChangeEvent.add<&VehicleManager::ChangeVehicle>(this);
struct EventManager {
    template <class... A>
    using Event = engine::Event<A...>;
    using Obj = engine::GameObject*;

    static inline Event<> fillUpDumperSandEvent;
    static inline Event<int> VehicleChangeEvent;
    static inline Event<bool> SwitchToolControlsEvent;
    static inline Event<bool> SwitchTpsAndVehicleControlsEvent;
    static inline Event<int> ToolSelectEvent;
    static inline Event<eVehicleTransmitionType> VehicleTransmitionTypeEvent;
    static inline Event<bool> StartEngineEvent;
    static inline Event<Obj> SwitchVehicleControlsEvent;
    static inline Event<eSteerControlType> SwitchSteerControlEvent;
    static inline Event<bool> ManualGearChangeEvent;
    static inline Event<eSpeedoMeterUnitType> SpeedoMeterEvent;
    static inline Event<Obj> MiniMapTargetEvent;
    static inline Event<eModeState> SetModeStateEvent;
    static inline Event<int> CameraSettingEvent;
    // true pauses and false resumes. GamePause() sets the time scale before raising it, so
    // listeners already find time stopped or running again.
    static inline Event<bool> GamePauseEvent;
    static inline Event<> GameCompleteEvent;
    static inline Event<> GameFailEvent;
    // Game_EndStatus_Manager treats this as a failed level.
    static inline Event<> GameTimeUpEvent;
    static inline Event<> RateUSEvent;
    static inline Event<> RateUSLikeitEvent;
    static inline Event<> RateUSNotNowEvent;
    // The text is passed by reference and may be a temporary of the raise, so a listener that
    // needs it later must copy it. Closing the dialog raises false with an empty text.
    static inline Event<bool, const std::string&> ObjectiveDialogeEvent;
    static inline Event<bool> HowToplayDialogeEvent;
    static inline Event<> ClickSoundEvent;
    static inline Event<bool> ParkingBarActiveEvent;
    static inline Event<float> ParkingBarProgressEvent;
    static inline Event<bool> CheckPointsCompleteStatusEvent;
    static inline Event<> SetDumperPositionEvent;
    static inline Event<bool> DumperUpperColliderEvent;
    static inline Event<> DumperSandScaleEvent;
    static inline Event<bool> DumperStonesEvent;
    static inline Event<bool> ShowHelpScreenEvent;
    static inline Event<bool> GetInTheCarBtnEvent;
    static inline Event<bool> GetOutTheCarBtnEvent;
    static inline Event<> DetonateBombEvent;
    static inline Event<bool> DrillerStatusEvent;
};
