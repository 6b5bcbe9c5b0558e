#pragma once
#include <cstdint>

// The game's shared enumerations. Values start at 1.

enum class eSteerControlType : int32_t { SteeringWheel = 1, SteeringButton = 2, SteeringTilt = 3 };
enum class eVehicleTransmitionType : int32_t { Automatic = 1, Manual = 2 };
enum class eSpeedoMeterUnitType : int32_t { KMH = 1, MPH = 2 };
enum class eModeState : int32_t { Beginner = 1, Advanced = 2, Challenge = 3 };
enum class GearType : int32_t { Drive = 1, Reverse = 2 };
/// HeaderPanel and LoadingPanel share 6 on purpose: stored panel numbers depend on it.
enum class eMenuPanelState : int32_t {
    ModeSelectionPanel = 1,
    GaragePanel = 2,
    SettingPanel = 3,
    LevelSelectionPanel = 4,
    TapPlayPanel = 5,
    HeaderPanel = 6,
    LoadingPanel = 6,
    InfoPanel = 7,
};
