/*
 * Rewrites the HUD's labels from live game state each frame. update() pulls speed and gear from
 * the current vehicle, the task count from the task bar and the stage from LevelManager, so
 * nothing has to notify it of those. Only the unit is pushed in, through an event heard while the
 * component is enabled, and it stays in unitType for the next update() to use.
 */
#include "game/ingame/speedo_meter.hpp"

#include <cmath>

#include "engine/packages/vehicle_controller.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"

namespace {
constexpr float kKmPerMile = 1.609344f;
// The highest level that still counts tasks: level 10 shows them, level 11 shows free mode.
constexpr int kCareerLevels = 10;
}

void SpeedoMeter::onEnable() { EventManager::SpeedoMeterEvent.add<&SpeedoMeter::SetUnit>(this); }
void SpeedoMeter::onDisable() { EventManager::SpeedoMeterEvent.remove<&SpeedoMeter::SetUnit>(this); }

void SpeedoMeter::SetUnit(eSpeedoMeterUnitType type) {
    // Any other enum value is dropped and the former unit stays.
    if (type == eSpeedoMeterUnitType::KMH || type == eSpeedoMeterUnitType::MPH) unitType = type;
}

int SpeedoMeter::shownSpeed(float kmh) const {
    // The sign goes first, so reversing reads as a positive speed: -50 km/h in mph is 50 /
    // 1.609344 = 31.07, shown as 31.
    const float v = std::abs(kmh) / (unitType == eSpeedoMeterUnitType::MPH ? kKmPerMile : 1.0f);
    return static_cast<int>(std::lround(v));
}

// Neutral reads as first gear: 0 is raised to 1.
std::string SpeedoMeter::gearName(int gear) { return gear < 0 ? "R" : std::to_string(std::max(gear, 1)); }

std::string SpeedoMeter::stageName() {
    const LevelManager* lm = LevelManager::instance;
    if (!lm || lm->stage() == 0) return {};
    return "STAGE " + std::to_string(lm->stage()) + "/" + std::to_string(LevelManager::kCombinedStageCount);
}

void SpeedoMeter::update() {
    const VehicleManager* vm = VehicleManager::instance;
    const engine::GameObject* v = vm ? vm->currentVehicle.get() : nullptr;
    const auto* vc = v ? v->getComponent<engine::VehicleController>() : nullptr;
    if (engine::Text* t = speedText.get()) t->text = std::to_string(vc ? shownSpeed(vc->speedKmh) : 0);
    if (engine::Text* t = unitText.get()) t->text = unitType == eSpeedoMeterUnitType::MPH ? "mph" : "km/h";
    if (engine::Text* t = gearText.get()) t->text = vc ? gearName(vc->currentGear) : "-";
    if (engine::Text* t = taskText.get(); t && taskBar) {
        const auto done = static_cast<int>(std::lround(taskBar->value()));
        const auto all = static_cast<int>(std::lround(taskBar->maxValue()));
        // Free mode has no tasks: its bar's maximum is only there so that it never fills.
        t->text = LevelManager::ActuallLevel > kCareerLevels
                      ? "FREE MODE"
                      : "TASKS " + std::to_string(done) + "/" + std::to_string(all);
    }
    if (engine::Text* t = stageText.get()) {
        t->text = stageName();
        // The two sides are equal just when visibility and text disagree, so setActive runs only
        // on a change.
        if (t->gameObject().activeSelf() == t->text.empty()) t->gameObject().setActive(!t->text.empty());
    }
}

void SpeedoMeter::reflect(engine::Reflector<SpeedoMeter>& r) {
    r.field("speedText", &SpeedoMeter::speedText)
        .field("unitText", &SpeedoMeter::unitText)
        .field("gearText", &SpeedoMeter::gearText)
        .field("unitType", &SpeedoMeter::unitType)
        .field("taskBar", &SpeedoMeter::taskBar)
        .field("taskText", &SpeedoMeter::taskText)
        .field("stageText", &SpeedoMeter::stageText);
    r.op("SetUnit", &SpeedoMeter::SetUnit);
}
