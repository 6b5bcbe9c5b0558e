#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/core/enums.hpp"

/// The HUD's read-outs beside the pedals and the task bar: the driven vehicle's speed in the chosen units
/// (km/h or mph, switched by SpeedoMeterEvent) and its gear, and the finished tasks out of the level's (in
/// the combined level, out of its running stage's, with the stage beside them).
class SpeedoMeter : public engine::Component {
    DELVECRAFT_COMPONENT(SpeedoMeter)
  public:
    engine::Handle<engine::Text> speedText;
    engine::Handle<engine::Text> unitText;
    engine::Handle<engine::Text> gearText;
    eSpeedoMeterUnitType unitType = eSpeedoMeterUnitType::KMH;
    /// the task bar whose value and maximum the counter shows, and the counter's label
    engine::Handle<engine::Slider> taskBar;
    engine::Handle<engine::Text> taskText;
    /// the combined level's stage label ("STAGE 3/5"), shown only there
    engine::Handle<engine::Text> stageText;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void SetUnit(eSpeedoMeterUnitType type);
    /// The speed shown for kilometres per hour, in the chosen units, rounded.
    int shownSpeed(float kmh) const;
    /// "R" in reverse, else the forward gear's number.
    static std::string gearName(int gear);
    /// "STAGE 3/5" while the combined level plays its third stage; empty in any other level.
    static std::string stageName();

    static void reflect(engine::Reflector<SpeedoMeter>& r);
};
