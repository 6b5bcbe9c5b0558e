// What the HUD shows of the driving and the tasks, what a vehicle gives off, and the beacon over the
// next place: the real level scene, driven as a player drives.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/render/font.hpp"
#include "engine/terrain/terrain.hpp"
#include <glm/gtc/quaternion.hpp>
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/aids/hud_dump.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/objective_beacon.hpp"
#include "game/ingame/steering_wheel_script.hpp"
#include "game/ingame/vehicle_effects.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
// Returns a copy of the label's string. The path must name an object that carries a Text, since
// neither lookup is checked.
std::string text(LevelScene& s, const std::string& path) {
    return s.find(path)->getComponent<engine::Text>()->text;
}
// Ends in a slash so that a child's path can be appended as it stands, "GearBack/Gear" included.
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
    // stoi throws on a label without leading digits, so this also needs the speed to stand as a
    // plain number, with the unit in a label of its own.
    const int kmh = std::stoi(text(s, kSpeedo + "Speed"));
    EXPECT_GT(kmh, 5);
    // One unit of slack lets the label round or truncate: 43.7 may read 43 or 44.
    EXPECT_NEAR(kmh, vc->speedKmh, 1.0);
    EXPECT_EQ(text(s, kSpeedo + "GearBack/Gear"), std::to_string(vc->currentGear));
    // The units change through the event alone. One frame later both the unit and the number must
    // have followed: 50 km/h then reads about 31.
    EventManager::SpeedoMeterEvent.raise(eSpeedoMeterUnitType::MPH);
    s.env.frames(1);
    EXPECT_EQ(text(s, kSpeedo + "Unit"), "mph");
    EXPECT_NEAR(std::stoi(text(s, kSpeedo + "Speed")), vc->speedKmh / 1.609344, 1.0);
    // The throttle is let go and the brake held for four seconds first, so that the car has shed
    // its forward speed before reverse is asked for.
    GameController::gameControllers->RaceRelease();
    GameController::gameControllers->BreakPressed();
    s.env.seconds(4.0);
    GameController::gameControllers->BreakReleased();
    GameController::gameControllers->ReversePressed();
    s.env.seconds(2.0);
    // Reverse is shown as a letter, so comparing the label with the gear's number, as above, works
    // for forward gears only.
    EXPECT_EQ(text(s, kSpeedo + "GearBack/Gear"), "R");
}

TEST(HudReadouts, TheTaskCounterCountsFinishedTasksOutOfTheLevels) {
    {
        // The block destroys this scene before the next one is built, so the two never exist side
        // by side.
        LevelScene free(31);
        free.env.frames(1);
        EXPECT_EQ(text(free, "HUD/Canvas/TaskCount"), "FREE MODE") << "free mode counts no tasks";
    }
    LevelScene s(1);
    s.env.frames(1);
    auto* bar = s.find("HUD/Canvas/TaskBar")->getComponent<engine::Slider>();
    // The total comes from the bar, so the test holds however many tasks the level has, and bar
    // and counter must agree. It is cast to int because to_string would write a floating 6 as
    // 6.000000.
    const int total = static_cast<int>(bar->maxValue());
    EXPECT_EQ(text(s, "HUD/Canvas/TaskCount"), "TASKS 0/" + std::to_string(total));
    s.ui().AddTask();
    s.env.frames(1);
    EXPECT_EQ(text(s, "HUD/Canvas/TaskCount"), "TASKS 1/" + std::to_string(total));
}

// The combined level says which of its five stages is played, and counts that stage's own tasks on the
// bar and the counter, from nought again at each stage; other levels show no stage.
TEST(HudReadouts, TheCombinedLevelShowsItsStageAndTheStagesOwnTasks) {
    {
        LevelScene one(1);
        one.env.frames(1);
        EXPECT_FALSE(one.shown("HUD/Canvas/StageCount"));
        // Without a stage the dump holds a null, not an empty string.
        EXPECT_TRUE(HudDump::section()["speedometer"]["stage"].is_null());
    }
    LevelScene s(9);
    s.env.frames(1);
    struct Row {
        // The number handed to ResetValues, which differs from the stage's own: 5 starts stage 4.
        int levelnum;  // 0: as the level starts
        const char* stage;
        const char* tasks;
    };
    // The rows run in order on one scene, each taking over the counter as the row before left it,
    // so they can't be shuffled or run singly without changing what is tested.
    for (const Row& r : {Row{0, "STAGE 1/5", "TASKS 0/1"}, Row{2, "STAGE 2/5", "TASKS 0/6"},
                         Row{3, "STAGE 3/5", "TASKS 0/10"}, Row{5, "STAGE 4/5", "TASKS 0/10"},
                         Row{6, "STAGE 5/5", "TASKS 0/2"}}) {
        SCOPED_TRACE(r.stage);
        if (r.levelnum) LevelManager::instance->ResetValues(r.levelnum);
        s.env.frames(1);
        EXPECT_TRUE(s.shown("HUD/Canvas/TaskBar"));
        EXPECT_TRUE(s.shown("HUD/Canvas/StageCount"));
        EXPECT_EQ(text(s, "HUD/Canvas/StageCount"), r.stage);
        EXPECT_EQ(text(s, "HUD/Canvas/TaskCount"), r.tasks);
        EXPECT_EQ(HudDump::section()["speedometer"]["stage"], r.stage);
        // Leaves the counter at 1, so that the "TASKS 0/" of the following row shows a real reset
        // and not a counter that never moved.
        s.ui().AddTask();  // the stage's first task: the next stage starts from nought again
        s.env.frames(1);
        // The first eight characters end at the slash, so the stage's total plays no part: "TASKS
        // 1/10" gives "TASKS 1/", while a count of 10 would give "TASKS 10" and fail.
        EXPECT_EQ(text(s, "HUD/Canvas/TaskCount").substr(0, 8), "TASKS 1/");
    }
}

TEST(HudReadouts, TheSteeringWheelTurnsAboutItsOwnCentre) {
    LevelScene s(31);
    auto* wheel = s.find("HUD/Canvas/VehicleControls/SteeringWheel");
    wheel->setActive(true);
    s.env.frames(1);
    auto* rt = wheel->getComponent<engine::RectTransform>();
    // Taken before the wheel is turned, as the reference for the check below.
    const glm::vec2 centre = rt->screenRect().center();
    EXPECT_EQ(rt->pivot, glm::vec2(0.5f, 0.5f));
    SteeringWheelScript::wheelAngle = 90.0f;
    s.env.frames(1);
    glm::vec2 corners[4];
    rt->getScreenCorners(corners);
    // The midpoint of two opposite corners is the rectangle's centre at any angle. It stays put
    // only if the turn is about the centre: a 200 pixel square turned 90 degrees about a corner
    // would carry its centre 200 pixels away.
    const glm::vec2 turned = (corners[0] + corners[2]) * 0.5f;
    EXPECT_NEAR(turned.x, centre.x, 0.5f);
    EXPECT_NEAR(turned.y, centre.y, 0.5f);
    // The angle is static and outlives the scene, so it is put back for the tests that run after
    // this one in the same process. A failed EXPECT above doesn't end the test, so this line is
    // still reached.
    SteeringWheelScript::resetClassState();
}

TEST(ObjectiveBeacon, StandsOverTheNearestMarkedPlaceAndHidesWhenNoneIsLeft) {
    LevelScene s(1);
    s.play();
    s.env.frames(2);
    auto* beacon = s.find("ObjectiveBeacon")->getComponent<ObjectiveBeacon>();
    const glm::vec3 car = VehicleManager::instance->currentVehicle->transform().position();
    // The targets are copied into a list of their own, so that the loop that removes them below
    // doesn't walk the shown items while they change.
    std::vector<engine::MapItem*> targets;
    for (engine::MapItem* m : engine::MapItem::shown())
        if (m->icon == "target") targets.push_back(m);
    ASSERT_FALSE(targets.empty());
    // front() needs a non-empty list, which is why the check above is an ASSERT. On equal
    // distances the strict comparison keeps the earlier item.
    const engine::MapItem* nearest = targets.front();
    for (engine::MapItem* m : targets)
        if (glm::distance(m->transform().position(), car) < glm::distance(nearest->transform().position(), car))
            nearest = m;
    ASSERT_TRUE(beacon->showing());
    // The component sits on the parent, and the child is what gets switched on and off.
    EXPECT_TRUE(s.find("ObjectiveBeacon/Beacon")->activeSelf());
    const glm::vec3 at = beacon->place(), place = nearest->transform().position();
    EXPECT_NEAR(at.x, place.x, 0.01f);
    EXPECT_NEAR(at.z, place.z, 0.01f);
    // The beacon moves up and down about its height, so any point within bob of it is right, with
    // a centimetre to spare.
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
    s.env.seconds(1.0);  // the engine starts a moment after the driver is at the controls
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
    // Makes sure the revs have really risen. The pitch formula below would also hold at idle,
    // where it proves little.
    EXPECT_GT(vc->engineRpm, vc->idleRpm + 300);
    // The pitch runs in a straight line with the load. With an idle pitch of 0.8 and a maximum of
    // 1.6, say, a load of 0.5 gives 1.2.
    EXPECT_NEAR(engineSound->pitch, fx->idlePitch + (fx->maxPitch - fx->idlePitch) * fx->engineLoad(), 1e-4f);
    EXPECT_GT(engineSound->pitch, idle + 0.15f);
    EXPECT_GT(fx->dust.front()->emissionRate, 1.0f) << "dust on the earth at speed";
    // On the graded track's gravel the wheels throw none, at the same speed.
    GameController::gameControllers->RaceRelease();
    // Both points have y 0, so the direction between them is level: (23, 0, 47), about 26 degrees
    // from +z towards +x. The height comes from the terrain.
    const glm::vec3 road(140.0f, 0.0f, 215.0f), ahead(163.0f, 0.0f, 262.0f);  // along the site road
    car->transform().setPosition({road.x, engine::Terrain::activeTerrain()->sampleHeight(road) + 0.3f, road.z});
    // Vehicles face +z, which is the left-handed form's forward. The right-handed one would aim -z
    // along the road and leave the car facing backwards.
    car->transform().setRotation(glm::quatLookAtLH(glm::normalize(ahead - road), glm::vec3(0, 1, 0)));
    s.env.seconds(1.0);
    GameController::gameControllers->RacePressed();
    s.env.seconds(2.5);
    // Shows that the car is moving, so that the missing dust below is due to the ground and not to
    // standing still.
    EXPECT_GT(std::abs(vc->speedKmh), 15.0f);
    for (const auto& d : fx->dust) EXPECT_EQ(d->emissionRate, 0.0f) << "no dust on the track";
    // A vehicle nobody drives stands with its engine off.
    engine::GameObject* other = s.find("Vehicles/Excavator");
    auto* otherFx = other->findPath("Model")->getComponent<VehicleEffects>();
    // Passes if the vehicle is inactive or its sound is silent. The sound is looked at only when
    // the vehicle is active.
    EXPECT_FALSE(other->activeInHierarchy() && otherFx->engineSound->isPlaying());
}

namespace {
/// The pixels a label's glyphs cover, as the font lays them out in its rectangle.
engine::Rect inked(const engine::Text& t) {
    const auto* rt = t.gameObject().getComponent<engine::RectTransform>();
    const engine::Rect r = rt->screenRect();
    // The rectangle is in screen pixels, so the font size is scaled to match: size 24 on a canvas
    // scaled by 1.5 is laid out at 36.
    const auto quads = engine::Font::defaultFont()->layout(t.text, t.fontSize * rt->canvas()->scaleFactor(), r,
                                                          t.alignment);
    // The bounds start inside out, so the first glyph sets both of them.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& q : quads) {
        lo = glm::min(lo, q.min);
        hi = glm::max(hi, q.max);
    }
    // Without glyphs the bounds would still be inside out, with a hugely negative size, so an
    // empty rectangle at the label's corner is returned instead.
    return quads.empty() ? engine::Rect{r.x, r.y, 0, 0} : engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so rectangles that only touch don't overlap: 0 to 10 and 10 to
    // 20 are clear of each other.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool isAncestor(const engine::GameObject* a, const engine::GameObject* of) {
    // Starts at the parent, so an object doesn't count as its own ancestor.
    for (const engine::GameObject* p = of->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

/// Every label shown: its glyphs inside its own rectangle and under no picture drawn after it (a
/// button's or a panel's own face lies beneath, being its parent).
void expectLabelsClear(const std::string& what) {
    const auto order = engine::UIEventSystem::drawOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const auto* t = order[i]->gameObject().getComponent<engine::Text>();
        if (!t || !t->isActiveAndEnabled() || t->text.empty()) continue;
        const engine::Rect r = order[i]->screenRect(), ink = inked(*t);
        const std::string name = what + ": " + order[i]->gameObject().path() + " '" + t->text + "'";
        // One pixel of slack on each side: a rectangle from x 100 to 180 accepts ink from 99 to
        // 181.
        EXPECT_TRUE(ink.x >= r.x - 1 && ink.x + ink.width <= r.x + r.width + 1 && ink.y >= r.y - 1 &&
                    ink.y + ink.height <= r.y + r.height + 1)
            << name << " spills out of its rectangle";
        for (size_t j = i + 1; j < order.size(); ++j) {
            const auto* img = order[j]->gameObject().getComponent<engine::Image>();
            // Only a fully transparent picture is let off; a faint one still counts as covering.
            if (!img || !img->isActiveAndEnabled() || img->color.a <= 0.0f) continue;
            if (isAncestor(&order[j]->gameObject(), &order[i]->gameObject())) continue;
            // The picture's whole rectangle is tested, not its visible pixels, so a round picture
            // also covers at its corners.
            EXPECT_FALSE(overlap(ink, order[j]->screenRect()))
                << name << " is covered by " << order[j]->gameObject().path();
        }
    }
}
}  // namespace

// The read-outs and captions of the HUD, in each way of steering and on foot, where a player reads them.
TEST(HudLabels, FitTheirRectanglesAndNothingDrawnLaterCoversThem) {
    engine::Canvas::setScreenSize({1280, 720});
    for (int steer : {1, 2, 3}) {
        // A new scene for each way of steering, so the car starts from rest each time.
        LevelScene s(31);
        s.play();
        s.find("GameManager")->getComponent<Generic_UI_Controllers>()->SwitchSteer(steer);
        GameController::gameControllers->RacePressed();
        s.env.seconds(3.0);  // two-digit speed
        expectLabelsClear("steering " + std::to_string(steer));
    }
    LevelScene foot(1);
    foot.play();
    foot.find("GameManager")->getComponent<Generic_UI_Controllers>()->SwitchSteer(2);
    foot.env.seconds(1.0);
    // Hidden labels are skipped by the check below, so this first makes sure that the controls on
    // foot are really up.
    EXPECT_TRUE(foot.shown("HUD/Canvas/ThirdPersonControls"));
    expectLabelsClear("on foot");
}
