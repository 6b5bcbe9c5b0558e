// What the HUD shows of the driving and the tasks, what a vehicle gives off, and the beacon over the
// next place: the real level scene, driven as a player drives.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/objective_beacon.hpp"
#include "game/ingame/steering_wheel_script.hpp"
#include "game/ingame/vehicle_effects.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
std::string text(LevelScene& s, const std::string& path) {
    return s.find(path)->getComponent<engine::Text>()->text;
}
const std::string kSpeedo = "HUD/Canvas/VehicleControls/Speedometer/";
}  // namespace

TEST(HudReadouts, SpeedAndGearFollowTheVehicleInTheChosenUnits) {
    LevelScene s(31);
    s.play();
    s.env.frames(2);
    EXPECT_EQ(text(s, kSpeedo + "Speed"), "0");
    EXPECT_EQ(text(s, kSpeedo + "Unit"), "km/h");
    GameController::gameControllers->RacePressed();
    s.env.seconds(3.0);
    const auto* vc = VehicleManager::instance->currentVehicle->getComponent<engine::VehicleController>();
    const int kmh = std::stoi(text(s, kSpeedo + "Speed"));
    EXPECT_GT(kmh, 5);
    EXPECT_NEAR(kmh, vc->speedKmh, 1.0);
    EXPECT_EQ(text(s, kSpeedo + "GearBack/Gear"), std::to_string(vc->currentGear));
    EventManager::SpeedoMeterEvent.raise(eSpeedoMeterUnitType::MPH);
    s.env.frames(1);
    EXPECT_EQ(text(s, kSpeedo + "Unit"), "mph");
    EXPECT_NEAR(std::stoi(text(s, kSpeedo + "Speed")), vc->speedKmh / 1.609344, 1.0);
    GameController::gameControllers->RaceRelease();
    GameController::gameControllers->BreakPressed();
    s.env.seconds(4.0);
    GameController::gameControllers->BreakReleased();
    GameController::gameControllers->ReversePressed();
    s.env.seconds(2.0);
    EXPECT_EQ(text(s, kSpeedo + "GearBack/Gear"), "R");
}

TEST(HudReadouts, TheTaskCounterCountsFinishedTasksOutOfTheLevels) {
    LevelScene s(1);
    s.env.frames(1);
    auto* bar = s.find("HUD/Canvas/TaskBar")->getComponent<engine::Slider>();
    const int total = static_cast<int>(bar->maxValue());
    EXPECT_EQ(text(s, "HUD/Canvas/TaskCount"), "TASKS 0/" + std::to_string(total));
    s.ui().AddTask();
    s.env.frames(1);
    EXPECT_EQ(text(s, "HUD/Canvas/TaskCount"), "TASKS 1/" + std::to_string(total));
}

TEST(HudReadouts, TheSteeringWheelTurnsAboutItsOwnCentre) {
    LevelScene s(31);
    auto* wheel = s.find("HUD/Canvas/VehicleControls/SteeringWheel");
    wheel->setActive(true);
    s.env.frames(1);
    auto* rt = wheel->getComponent<engine::RectTransform>();
    const glm::vec2 centre = rt->screenRect().center();
    EXPECT_EQ(rt->pivot, glm::vec2(0.5f, 0.5f));
    SteeringWheelScript::wheelAngle = 90.0f;
    s.env.frames(1);
    glm::vec2 corners[4];
    rt->getScreenCorners(corners);
    const glm::vec2 turned = (corners[0] + corners[2]) * 0.5f;
    EXPECT_NEAR(turned.x, centre.x, 0.5f);
    EXPECT_NEAR(turned.y, centre.y, 0.5f);
    SteeringWheelScript::resetClassState();
}

TEST(ObjectiveBeacon, StandsOverTheNearestMarkedPlaceAndHidesWhenNoneIsLeft) {
    LevelScene s(1);
    s.play();
    s.env.frames(2);
    auto* beacon = s.find("ObjectiveBeacon")->getComponent<ObjectiveBeacon>();
    const glm::vec3 car = VehicleManager::instance->currentVehicle->transform().position();
    std::vector<engine::MapItem*> targets;
    for (engine::MapItem* m : engine::MapItem::shown())
        if (m->icon == "target") targets.push_back(m);
    ASSERT_FALSE(targets.empty());
    const engine::MapItem* nearest = targets.front();
    for (engine::MapItem* m : targets)
        if (glm::distance(m->transform().position(), car) < glm::distance(nearest->transform().position(), car))
            nearest = m;
    ASSERT_TRUE(beacon->showing());
    EXPECT_TRUE(s.find("ObjectiveBeacon/Beacon")->activeSelf());
    const glm::vec3 at = beacon->place(), place = nearest->transform().position();
    EXPECT_NEAR(at.x, place.x, 0.01f);
    EXPECT_NEAR(at.z, place.z, 0.01f);
    EXPECT_NEAR(at.y, place.y + beacon->height, beacon->bob + 0.01f);
    for (engine::MapItem* m : targets)
        m->removeItem();
    s.env.frames(2);
    EXPECT_FALSE(beacon->showing());
    EXPECT_FALSE(s.find("ObjectiveBeacon/Beacon")->activeSelf());
}

TEST(VehicleEffects, TheEngineSoundsWhileDrivenAndItsPitchRisesWithTheRevs) {
    LevelScene s(31);
    s.play();
    s.env.frames(2);
    engine::GameObject* car = VehicleManager::instance->currentVehicle.get();
    auto* fx = car->findPath("Model")->getComponent<VehicleEffects>();
    ASSERT_TRUE(fx);
    auto* engineSound = fx->engineSound.get();
    ASSERT_TRUE(engineSound);
    EXPECT_TRUE(engineSound->isPlaying());
    const float idle = engineSound->pitch;
    EXPECT_NEAR(idle, fx->idlePitch, 0.05f);
    EXPECT_GT(fx->exhaust->emissionRate, 0.0f) << "smoke at idle";
    EXPECT_EQ(fx->dust.front()->emissionRate, 0.0f) << "no dust standing still";
    GameController::gameControllers->RacePressed();
    s.env.seconds(2.5);
    const auto* vc = car->getComponent<engine::VehicleController>();
    EXPECT_GT(vc->engineRpm, vc->idleRpm + 300);
    EXPECT_NEAR(engineSound->pitch, fx->idlePitch + (fx->maxPitch - fx->idlePitch) * fx->engineLoad(), 1e-4f);
    EXPECT_GT(engineSound->pitch, idle + 0.15f);
    EXPECT_GT(fx->dust.front()->emissionRate, 1.0f) << "dust on the earth at speed";
    // A vehicle nobody drives stands with its engine off.
    engine::GameObject* other = s.find("Vehicles/Excavator");
    auto* otherFx = other->findPath("Model")->getComponent<VehicleEffects>();
    EXPECT_FALSE(other->activeInHierarchy() && otherFx->engineSound->isPlaying());
}
