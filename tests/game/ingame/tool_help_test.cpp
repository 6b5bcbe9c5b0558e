// What the HUD says about the tools: each stick's caption names what it moves (the keys for it on the
// desktop) and says the truth, the help screen has the driven vehicle's page, and the drill's switch says
// what a tap does.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/application.hpp"
#include "engine/platform/input_router.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/text.hpp"
#include "game/core/event_manager.hpp"
#include "game/missions/tunnel_driller_working.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using engine::KeyCode;
using testing_support::LevelScene;

namespace {
const std::string kTools = "HUD/Canvas/VehicleToolControls/";
const std::string kArm = "Vehicles/Excavator/Model/Turntable/Upper/BoomMount/BigArm";

std::string textOf(LevelScene& s, const std::string& path) { return s.find(path)->getComponent<engine::Text>()->text; }

struct Part {
    const char* name;  // as the captions name it
    std::string joint;
};
const Part kParts[] = {{"SMALL ARM", kArm + "/SmallArm"},
                       {"BIG ARM", kArm},
                       {"BUCKET", kArm + "/SmallArm/Bucket"},
                       {"TURN", "Vehicles/Excavator/Model/Turntable"},
                       {"BODY", "Vehicles/DumperTruck/Model/Tipper/DumperBack"}};

glm::quat pose(LevelScene& s, const Part& p) { return s.find(p.joint)->transform().localRotation(); }

/// The key named in a caption ("W", "I", ...).
KeyCode keyNamed(const std::string& name) {
    KeyCode k{};
    EXPECT_TRUE(engine::Input::keyFromName(name, k)) << name;
    return k;
}
}  // namespace

// On the desktop each caption line reads "KEY / KEY: PART": holding either key moves that part and no other.
// On a phone the same captions say which way of the stick moves it.
TEST(ToolHelp, EachSticksCaptionSaysWhatItsKeysMove) {
    struct Panel {
        int level;
        std::vector<std::string> captions;
    };
    for (const Panel& panel : {Panel{5, {"ExcavatorTools/ArmStick/Caption", "ExcavatorTools/BoomStick/Caption"}},
                               Panel{4, {"DumperTruckTools/TipperStick/Caption"}}}) {
        LevelScene s(panel.level, 10);
        s.play();
        EventManager::SwitchToolControlsEvent.raise(true);
        EventManager::ShowHelpScreenEvent.raise(false);
        s.env.frames(1);
        for (const std::string& caption : panel.captions) {
            std::istringstream lines(textOf(s, kTools + caption));
            std::string line;
            int named = 0;
            while (std::getline(lines, line)) {
                // "W / S: SMALL ARM"
                const size_t colon = line.find(':');
                ASSERT_NE(colon, std::string::npos) << line;
                const std::string keys = line.substr(0, colon), part = line.substr(colon + 2);
                const Part* p = nullptr;
                for (const Part& q : kParts)
                    if (part == q.name) p = &q;
                ASSERT_TRUE(p) << "a part no one knows: " << line;
                // The first key moves the part one way, the second back (from its rest a part may be at
                // the limit the second key moves it to).
                for (const std::string& key : {keys.substr(0, keys.find(' ')), keys.substr(keys.rfind(' ') + 1)}) {
                    std::vector<glm::quat> before;
                    for (const Part& q : kParts) before.push_back(pose(s, q));
                    engine::InputRouter keyboard;
                    keyboard.keyboardKey(keyNamed(key), true);
                    keyboard.flushAxes();
                    s.env.seconds(0.3);
                    keyboard.releaseAll();
                    for (size_t i = 0; i < std::size(kParts); ++i) {
                        const bool moved = std::abs(glm::dot(pose(s, kParts[i]), before[i])) < 0.99999f;
                        EXPECT_EQ(moved, &kParts[i] == p) << "'" << line << "': " << key << " and " << kParts[i].name;
                    }
                }
                ++named;
            }
            EXPECT_GE(named, 1) << caption;
        }
        engine::Application::setPlatform(engine::Platform::Android);
        s.env.frames(1);
        for (const std::string& caption : panel.captions)
            EXPECT_EQ(textOf(s, kTools + caption).find(" / S"), std::string::npos) << "no keys on a phone";
        EXPECT_NE(textOf(s, kTools + panel.captions[0]).find("up / down: "), std::string::npos);
        engine::Application::setPlatform(engine::Platform::Desktop);
    }
}

// The help screen that comes with the first tool panel has the driven vehicle's page: the excavator's names
// the joints each stick works, and on the desktop the keys for them.
TEST(ToolHelp, TheHelpScreenExplainsTheDrivenVehiclesTool) {
    struct Case {
        int level;
        const char* page;
        engine::Platform platform;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {5, "Excavator", engine::Platform::Desktop, {"W / S: the small arm", "A / D: the bucket", "I / K: the big arm",
                                                     "J / L: turn the cab", "TOOLS takes you back"}},
        {5, "Excavator", engine::Platform::Android, {"left stick works the small arm", "right stick works the big arm",
                                                     "the bucket", "turns the cab"}},
        {6, "DumperTruck", engine::Platform::Desktop, {"I / K: raise and lower the body"}},
        {6, "DumperTruck", engine::Platform::Android, {"The stick raises the body"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.platform == engine::Platform::Android ? " on a phone" : ""));
        LevelScene s(c.level, 10);
        engine::Application::setPlatform(c.platform);
        s.play();
        EventManager::SwitchToolControlsEvent.raise(true);
        s.env.frames(1);
        ASSERT_TRUE(s.shown("HUD/Canvas/HelpScreen"));
        const std::string pages = "HUD/Canvas/HelpScreen/Panel/Pages/";
        for (const char* other : {"EngineerCar", "TunnelDriller", "Tractor", "DumperTruck", "Excavator"})
            EXPECT_EQ(s.shown(pages + other), std::string(other) == c.page) << other;
        const std::string text = textOf(s, pages + c.page);
        for (const char* words : c.says) EXPECT_NE(text.find(words), std::string::npos) << "says " << words << ": " << text;
        if (c.platform == engine::Platform::Android) {
            EXPECT_EQ(text.find("I / K"), std::string::npos);
        }
        engine::Application::setPlatform(engine::Platform::Desktop);
    }
}

// The drill's switch says what a tap does: the shown button starts the drill while it is off and stops it
// while it runs.
TEST(ToolHelp, TheDrillsSwitchSaysWhatATapDoes) {
    LevelScene s(2);
    s.play();
    auto* drill = s.find("Vehicles/TunnelDriller")->getComponent<TunnelDrillerWorking>();
    for (int tap = 0; tap < 3; ++tap) {
        const bool was = drill->isDrillStart;
        const std::string shown = was ? "HUD/Canvas/DrillerBtn/DrillerOnBtn" : "HUD/Canvas/DrillerBtn/DrillerOffBtn";
        ASSERT_TRUE(s.shown(shown));
        const std::string caption = textOf(s, shown + "/Label");
        EXPECT_NE(caption.find(was ? "STOP" : "START"), std::string::npos) << caption;
        EXPECT_NE(caption.find("DRILL"), std::string::npos) << caption;
        const glm::vec2 at = s.find(shown)->getComponent<engine::RectTransform>()->screenRect().center();
        engine::UIEventSystem::pointerDown(40 + tap, at);
        engine::UIEventSystem::pointerUp(40 + tap, at);
        s.env.frames(1);
        EXPECT_NE(drill->isDrillStart, was) << "the tap did what '" << caption << "' says";
    }
}
