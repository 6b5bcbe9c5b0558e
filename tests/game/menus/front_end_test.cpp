/*
 * Drives the main menu, mode selection, level selection and garage scenes in a TestEnv and checks
 * the stored settings, the objects shown and the scene that ends up active. A test usually seeds
 * the store, loads a scene by its build index and runs one frame before it looks up the menu's
 * script. It then calls the script's public methods, or taps through the UI event system when it
 * matters what lies under the finger. Store, labels, ad impressions and active scene are read back
 * afterwards, with more frames run where a change takes time.
 */
#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/core/event_manager.hpp"
#include "game/menus/level_selection_script.hpp"
#include "game/menus/main_menu_scipt.hpp"
#include "game/menus/mode_selection.hpp"
#include "game/menus/turn_table.hpp"
#include "game/menus/vehicle_selection.hpp"
#include "tests/game/services/ads_fixture.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// Build indices, as loadScene takes them and buildIndex() returns them. Index 0 is the start-up
// scene, and kGarage + 1 is the level scene that Play leads to.
constexpr int kMainMenu = 1, kModeSelection = 2, kLevelSelection = 3, kGarage = 4;

// Null means either that nothing is at the path or that the object there has no T, so a single
// ASSERT_TRUE on the result covers both.
template <class T>
T* component(TestEnv& env, const char* path) {
    engine::GameObject* o = env.find(path);
    return o ? o->getComponent<T>() : nullptr;
}

// An empty handle counts as not shown, so a check that something is hidden also passes when there
// is no object at all.
bool shown(engine::Handle<engine::GameObject>& h) { return h && h->activeSelf(); }

/// Counts the clicks the menus ask the sound manager for while it lives.
struct Clicks {
    int count = 0;
    // Static because the raw event takes a plain function and hands back the pointer it was
    // registered with. That pointer is this object's address, so the destructor must remove the
    // same pair, or a later click would count into a dead object.
    static void note(void* self) { ++static_cast<Clicks*>(self)->count; }
    Clicks() { EventManager::ClickSoundEvent.addRaw(this, &Clicks::note); }
    ~Clicks() { EventManager::ClickSoundEvent.removeRaw(this, &Clicks::note); }
};
}  // namespace

// One stored value and what two presses make of it. For example {"traction", 3, false, 1, 2} opens
// on the on face, stores 1 at the first press and 2 at the second.
struct ToggleCase {
    const char* key;
    int stored;
    bool offFaceFirst;  // the face shown when the menu opens
    int afterFirst, afterSecond;
};

class MenuToggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(MenuToggles, OddStoredValuesShowAndToggleByTheRules) {
    const ToggleCase c = GetParam();
    TestEnv env;
    // Stored before the scene loads, so that the menu opens on this value and not on a default.
    env.store().setInt(c.key, c.stored);
    env.loadScene(kMainMenu);
    env.frames(1);
    auto* mm = component<MainMenuScipt>(env, "Canvas/Menu");
    ASSERT_TRUE(mm);
    const std::string key = c.key;
    // True only when the off face is up and the on face is not. With both or neither up, offShown
    // and onShown are both false, and one of the two opening expectations fails.
    auto offShown = [&] {
        if (key == "traction") return shown(mm->TManual) && !shown(mm->TAuto);
        if (key == "sound") return shown(mm->soundOff) && !shown(mm->soundOn);
        return shown(mm->musicOff) && !shown(mm->musicOn);
    };
    auto onShown = [&] {
        if (key == "traction") return shown(mm->TAuto) && !shown(mm->TManual);
        if (key == "sound") return shown(mm->soundOn) && !shown(mm->soundOff);
        return shown(mm->musicOn) && !shown(mm->musicOff);
    };
    auto press = [&] {
        if (key == "traction") mm->TransmissionNext();
        else if (key == "sound") mm->SoundBtn();
        else mm->MusicBtn();
    };
    EXPECT_EQ(offShown(), c.offFaceFirst);
    EXPECT_EQ(onShown(), !c.offFaceFirst);
    press();
    EXPECT_EQ(env.store().getInt(c.key), c.afterFirst);
    press();
    EXPECT_EQ(env.store().getInt(c.key), c.afterSecond);
    // The faces always follow the stored value.
    const bool off = key == "traction" ? c.afterSecond == 2 : c.afterSecond == 1;
    // The off value differs by key: 2 for traction, 1 for sound and music. So music stored as 0
    // goes to 1 and back to 0, and must end on its on face.
    EXPECT_EQ(offShown(), off);
}

// Only one value per key means off, and other values, odd ones included, show the on face. A press
// on traction stores 2 from 1 and otherwise 1; a press on sound or music stores 1 from 0 and
// otherwise 0, so sound at 5 goes to 0, then 1. The index in the test name keeps names unique
// where a key repeats: traction0, traction1, traction2, sound3.
INSTANTIATE_TEST_SUITE_P(
    Values, MenuToggles,
    ::testing::Values(ToggleCase{"traction", 0, false, 1, 2}, ToggleCase{"traction", 3, false, 1, 2},
                      ToggleCase{"traction", 2, true, 1, 2}, ToggleCase{"sound", 5, false, 0, 1},
                      ToggleCase{"sound", 1, true, 0, 1}, ToggleCase{"music", -1, false, 0, 1},
                      ToggleCase{"music", 0, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.key) + std::to_string(info.index); });

// From the start-up scene on a fresh store, as a first run goes: the ads have loaded by the time the menu opens.
TEST(MainMenu, FirstRunStoresDefaultsAndExitAsksForAnInterstitial) {
    TestEnv env;
    env.loadScene(0);
    env.seconds(9);
    ads_fixture::network().closeFullscreenAd();  // the start-up's app-open ad, which brings up banner 0
    env.frames(2);
    // Created after the app-open ad is closed, so the lists below begin with the wait for the
    // menu. Each take() is expected to hold only what came since the one before it: the
    // interstitial is listed without the earlier banner.
    ads_fixture::Impressions impressions;
    // Steps one frame at a time and stops as soon as the menu is active, because the banner's
    // delay is measured from there. The 600 frames are only a limit, ten seconds at 60 frames a
    // second.
    for (int i = 0; i < 600 && env.engine().activeScene().buildIndex() != kMainMenu; ++i) env.frames(1);
    ASSERT_EQ(env.engine().activeScene().buildIndex(), kMainMenu);
    env.frames(1);
    // The fallback of -7 tells a stored 0 from a key that was never written.
    EXPECT_EQ(env.store().getInt("traction", -7), 1);
    EXPECT_EQ(env.store().getInt("sound", -7), 0);
    EXPECT_EQ(env.store().getInt("music", -7), 0);
    // Half a second into the menu, its banner.
    env.seconds(0.3);
    // The two waits bracket the banner's half second: nothing yet at about 0.3 s, and exactly one
    // banner by about 0.6 s.
    EXPECT_TRUE(impressions.take().empty());
    env.seconds(0.3);
    EXPECT_EQ(impressions.take(), std::vector<std::string>{"Banner"});
    auto* mm = component<MainMenuScipt>(env, "Canvas/Menu");
    mm->ExitBtn();
    EXPECT_TRUE(shown(mm->ExitDialoge));
    // The impression is already there when ExitBtn returns, while the ad itself fills the screen
    // only after the splash.
    EXPECT_EQ(impressions.take(), std::vector<std::string>{"Interstitial"});
    env.seconds(1.5);  // the "loading ad" splash first
    ASSERT_TRUE(ads_fixture::network().fullscreen());
    EXPECT_EQ(ads_fixture::network().fullscreen()->format, engine::sdk::AdFormat::Interstitial);
    ads_fixture::network().closeFullscreenAd();
    mm->ExitNo();
    EXPECT_FALSE(shown(mm->ExitDialoge));
    mm->ExitYes();
    EXPECT_TRUE(engine::Application::quitRequested());
}

namespace {
glm::vec2 centreOf(engine::GameObject* o) { return o->getComponent<engine::RectTransform>()->screenRect().center(); }
// Unlike a direct call to a menu method, this reaches whatever takes taps at that point, so a
// dialog lying over a button can keep the tap from it. Press and release share one point and no
// frame runs between them.
void tap(const glm::vec2& p) {
    engine::UIEventSystem::pointerDown(0, p);
    engine::UIEventSystem::pointerUp(0, p);
}
}  // namespace

// CLOSE puts the settings away within a third of a second, and from the moment it is tapped the dialog takes
// no taps: the player's next taps, meant for the menu behind it, flip no setting. Once it is gone the menu
// takes them again.
TEST(MainMenu, TheClosingSettingsDialogTakesNoTapsAndIsGoneWithinAThirdOfASecond) {
    TestEnv env;
    env.loadScene(kMainMenu);
    env.frames(1);
    auto* mm = component<MainMenuScipt>(env, "Canvas/Menu");
    engine::GameObject* gears = env.find("Canvas/SettingDialoge/TransmissionBtn");
    engine::GameObject* sound = env.find("Canvas/SettingDialoge/SoundBtn");
    // PLAY's place is taken once, with the dialog still closed, and used both for the taps during
    // the shrink and for the last one, which must get through.
    const glm::vec2 play = centreOf(env.find("Canvas/Menu/PlayBtn"));
    tap(centreOf(env.find("Canvas/Menu/SettingBtn")));
    env.seconds(0.5);
    ASSERT_TRUE(shown(mm->SettingDialoge));
    tap(centreOf(gears));  // open, the dialog works
    ASSERT_EQ(env.store().getInt("traction"), 2);

    tap(centreOf(env.find("Canvas/SettingDialoge/CloseBtn")));
    // Stays negative until the dialog is seen gone, which also ends the loop. The limit of 30
    // frames is half a second, well past the 0.3 s allowed.
    double closedAt = -1;
    for (int frame = 1; frame <= 30 && closedAt < 0; ++frame) {
        // Wherever the shrinking toggles are, and where PLAY lies beneath: nothing changes.
        if (shown(mm->SettingDialoge)) {
            tap(centreOf(gears));
            tap(centreOf(sound));
            tap(play);
        }
        env.frames(1);
        if (!shown(mm->SettingDialoge)) closedAt = frame / 60.0;
    }
    EXPECT_GT(closedAt, 0.0);
    // Frame 18 is the 0.3 s mark at 60 frames a second. The extra 1/60 allows for the dialog being
    // hidden one frame later.
    EXPECT_LE(closedAt, 0.3 + 1.0 / 60) << "gone by the frame after its 0.3 s shrink";
    EXPECT_EQ(env.store().getInt("traction"), 2);
    EXPECT_EQ(env.store().getInt("sound"), 0);
    EXPECT_EQ(env.engine().activeScene().buildIndex(), kMainMenu);

    // Opened again, its buttons work again; gone, PLAY moves on.
    mm->SettingBtn();
    env.seconds(0.5);
    tap(centreOf(gears));
    // The setting was left at 2, so a working toggle brings it back to 1. That shows the block on
    // taps ended when the dialog was opened again.
    EXPECT_EQ(env.store().getInt("traction"), 1);
    mm->SettingDialogeClose();
    env.seconds(0.35);
    ASSERT_FALSE(shown(mm->SettingDialoge));
    tap(play);
    env.seconds(2);
    EXPECT_EQ(env.engine().activeScene().buildIndex(), kModeSelection);
}

// A value for the highest open level and the levels from 1 to 10 that must then be locked.
struct LockCase {
    int unlocked;  // -1: absent
    std::vector<int> locked;
};

class LevelLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(LevelLocks, LevelsPastTheHighestOpenOneShowALock) {
    TestEnv env;
    if (GetParam().unlocked >= 0) env.store().setInt("unlocklevelno", GetParam().unlocked);
    // Any level but 1 will do here: it makes the later check show that opening the scene
    // overwrites the selection.
    env.store().setInt("levelno", 6);
    env.loadScene(kLevelSelection);
    env.frames(1);
    auto* ls = component<LevelSelectionScript>(env, "Canvas/LevelSelection");
    std::vector<int> locked;
    for (int n = 1; n <= 10; ++n)
        if (ls->isLocked(n)) locked.push_back(n);
    EXPECT_EQ(locked, GetParam().locked);
    EXPECT_EQ(env.store().getInt("levelno"), 1);  // opening always selects level 1
    // A missing key is written as 1 on opening. A stored value is kept as it is, even 12, which
    // lies past the tenth card.
    EXPECT_EQ(env.store().getInt("unlocklevelno"), GetParam().unlocked < 0 ? 1 : GetParam().unlocked);
}

// With 3 stored, levels 4 to 10 are locked; with no key the highest open level is 1, so 2 to 10
// are. The values 10 and 12 test the end of the range and beyond it, where nothing is locked.
INSTANTIATE_TEST_SUITE_P(Values, LevelLocks,
                         ::testing::Values(LockCase{-1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           LockCase{3, {4, 5, 6, 7, 8, 9, 10}}, LockCase{12, {}},
                                           LockCase{10, {}}));

TEST(LevelSelection, SelectingLevelsMovesHighlightAndPictureAndSkipsLockedOnes) {
    TestEnv env;
    env.store().setInt("unlocklevelno", 3);
    env.loadScene(kLevelSelection);
    env.frames(1);
    auto* ls = component<LevelSelectionScript>(env, "Canvas/LevelSelection");
    // Levels count from 1 and children from 0, so level 3 is child 2. The highlight is the card's
    // first child, so a change in the order of a card's children breaks this lookup.
    auto highlight = [&](int n) { return ls->levels->child(n - 1)->child(0)->activeSelf(); };
    auto picture = [&](int n) { return ls->levelImages->child(n - 1)->activeSelf(); };
    Clicks clicks;
    ls->LevelSelect(3);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_TRUE(highlight(3));
    EXPECT_FALSE(highlight(1));
    EXPECT_TRUE(picture(3));
    EXPECT_FALSE(picture(1));
    EXPECT_EQ(env.store().getInt("levelno"), 3);
    ls->LevelSelect(7);  // locked: nothing changes but the click
    EXPECT_EQ(clicks.count, 2);
    EXPECT_TRUE(highlight(3));
    EXPECT_FALSE(picture(7));
    EXPECT_EQ(env.store().getInt("levelno"), 3);
    // The refused level is not remembered as the previous one either, so the next selection still
    // starts from level 3.
    EXPECT_EQ(ls->prevlevelNum, 3);
}

TEST(ModeSelection, FreeModeShowsTheLoadingPanelAndGoesToTheGarageCareerToTheLevels) {
    struct Case {
        bool free;
        bool loading;
        int scene;
    };
    for (const Case c : {Case{true, true, kGarage}, Case{false, false, kLevelSelection}}) {
        SCOPED_TRACE(c.free ? "free" : "career");
        TestEnv env;
        env.loadScene(kModeSelection);
        env.frames(1);
        auto* ms = component<ModeSelection>(env, "Canvas/ModeSelection");
        ASSERT_TRUE(ms);
        // The chosen mode's card says so, and only that one: career when the scene opens, then the player's
        // last choice.
        EXPECT_TRUE(shown(ms->careerChosen));
        EXPECT_FALSE(shown(ms->freeChosen));
        // Career is already chosen when the scene opens. Choosing the other mode first means that
        // the choice under test has to switch the cards over, whichever mode it is.
        c.free ? ms->Career() : ms->Free();  // the other one first
        EXPECT_EQ(shown(ms->careerChosen), c.free);
        EXPECT_EQ(shown(ms->freeChosen), !c.free);
        c.free ? ms->Free() : ms->Career();
        EXPECT_EQ(shown(ms->careerChosen), !c.free);
        EXPECT_EQ(shown(ms->freeChosen), c.free);
        ms->Play();
        EXPECT_EQ(shown(ms->loading), c.loading);
        env.seconds(3);
        EXPECT_EQ(env.engine().activeScene().buildIndex(), c.scene);
        if (c.free) {
            // Free mode is played as level number 31, outside the ten levels of the selection
            // screen.
            EXPECT_EQ(env.store().getInt("levelno"), 31);
        }
    }
}

// Each test gets its own fixture, and so its own TestEnv, and must call open() before it uses vs,
// which is null until then.
class Garage : public ::testing::Test {
protected:
    void open(int cash) {
        env.store().setInt("cash", cash);
        env.loadScene(kGarage);
        env.frames(1);
        vs = component<vehicleSelection>(env, "Canvas/Garage");
        ASSERT_TRUE(vs);
    }
    // Gives the first active child of the turntable, or -1 when no vehicle is shown.
    int shownVehicle() {
        for (int i = 0; i < vs->vehicleCount(); ++i)
            if (vs->vehicle->child(i)->activeSelf()) return i;
        return -1;
    }
    TestEnv env;
    vehicleSelection* vs = nullptr;
};

TEST_F(Garage, PagingWrapsAroundBothWaysAndStoresTheShownVehicle) {
    open(0);
    vs->PrevVehicle(nullptr);
    // Going back from vehicle 0 lands on 4, the last of five, and going on from 4 lands on 0.
    EXPECT_EQ(shownVehicle(), 4);
    EXPECT_EQ(env.store().getInt("vehicle"), 4);
    vs->NextVehicle(nullptr);
    EXPECT_EQ(shownVehicle(), 0);
    vs->NextVehicle(nullptr);
    vs->NextVehicle(nullptr);
    EXPECT_EQ(shownVehicle(), 2);
    EXPECT_EQ(vs->vehicleprice->text, std::to_string(vs->vehicleprices[2]));
    // The button says what it does beside the price, and the balance says it is the cash.
    auto texts = [](engine::GameObject* o) {
        std::vector<engine::Text*> all;
        o->getComponentsInChildren(all, false);
        std::vector<std::string> out;
        for (engine::Text* t : all) out.push_back(t->text);
        return out;
    };
    // The comparison includes order, so the word must come before the number among the button's
    // children.
    EXPECT_EQ(texts(vs->Buybtn.get()), (std::vector<std::string>{"BUY", std::to_string(vs->vehicleprices[2])}));
    EXPECT_EQ(texts(vs->cashtext->gameObject().parent()), (std::vector<std::string>{"CASH", "0"}));
}

TEST_F(Garage, CashEqualToThePriceBuysAndOneLessWarns) {
    open(0);
    vs->NextVehicle(nullptr);
    vs->NextVehicle(nullptr);
    const int price = vs->vehicleprices[2];
    // The cash is changed in the store after the garage has opened, so this also relies on BuyBtn
    // reading the balance at the press and not keeping the one from opening.
    env.store().setInt("cash", price - 1);
    vs->BuyBtn(nullptr);
    EXPECT_TRUE(vs->cashWaringDialoge->activeSelf());
    EXPECT_EQ(env.store().getInt("cash"), price - 1);
    EXPECT_FALSE(env.store().hasKey("vehicle2lock"));
    vs->CashWarningBack();

    env.store().setInt("cash", price);
    vs->BuyBtn(nullptr);
    EXPECT_EQ(env.store().getInt("cash"), 0);
    // Despite the key's name, 1 means owned. A vehicle not bought has no key at all, as the check
    // after the warning shows.
    EXPECT_EQ(env.store().getInt("vehicle2lock"), 1);
    EXPECT_EQ(vs->cashtext->text, "0");
    EXPECT_FALSE(vs->Buybtn->activeSelf());
    EXPECT_FALSE(vs->vehiclelock->activeSelf());
    EXPECT_TRUE(vs->ConratulationDialoge->activeSelf());
    // It names the vehicle bought.
    EXPECT_EQ(vs->ConratulationDialoge_text->text, "Congratulations! Tractor unlocked: drive it in free mode.");
    // Paging away and back shows it owned.
    vs->NextVehicle(nullptr);
    // Vehicle 3 is not owned, so the button has to come back here before it goes away again on
    // vehicle 2.
    EXPECT_TRUE(vs->Buybtn->activeSelf());
    vs->PrevVehicle(nullptr);
    EXPECT_FALSE(vs->Buybtn->activeSelf());
}

TEST_F(Garage, BarsFillByStepsAndRestartFromEmptyOnEveryPageTurn) {
    open(0);
    const float target = vs->SpeedBarValue[0];
    env.frames(5);
    const float partial = vs->SpeedBar->fillAmount();
    EXPECT_GT(partial, 0.0f);
    EXPECT_LT(partial, target);
    vs->NextVehicle(nullptr);  // before the bars finished
    // No frame runs between the page turn and these checks, so NextVehicle itself must empty the
    // bars.
    EXPECT_EQ(vs->SpeedBar->fillAmount(), 0.0f);
    EXPECT_EQ(vs->Powerbar->fillAmount(), 0.0f);
    env.frames(120);
    // Each bar stops at its first step above its target.
    const float t1 = vs->SpeedBarValue[1];
    EXPECT_GT(vs->SpeedBar->fillAmount(), t1);
    // A bar grows in steps of 0.02 and stops once it is past its target, so for a target of 0.5 it
    // would rest above 0.5 and at 0.52 at most. The 1e-5 absorbs float rounding.
    EXPECT_LE(vs->SpeedBar->fillAmount(), t1 + 0.02f + 1e-5f);
    // A target of 1 waits at a full bar.
    vs->NextVehicle(nullptr);
    vs->NextVehicle(nullptr);
    vs->NextVehicle(nullptr);
    env.frames(120);
    // A fill cannot step above a target of 1, so the bar of vehicle 4 must rest at exactly 1.
    EXPECT_EQ(vs->Powerbar->fillAmount(), 1.0f);
}

// Seen from the garage's camera, every vehicle, turned any way on its turntable, stands clear of the paging
// arrows either side of it, under the title bar and above its name, on a desktop's screen and a phone's.
TEST(GarageView, EveryVehicleTurnedAnyWayStaysClearOfTheArrowsTheTitleAndItsName) {
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2340, 1080)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        TestEnv fresh;
        // Set before the scene loads, so that the rectangles read below are laid out for this
        // screen. The camera view further down uses the same width and height for its aspect
        // ratio.
        engine::Canvas::setScreenSize(screen);
        fresh.loadScene(kGarage);
        fresh.frames(1);
        auto* garage = component<vehicleSelection>(fresh, "Canvas/Garage");
        auto* camera = component<engine::Camera>(fresh, "Camera");
        ASSERT_TRUE(garage && camera);
        auto rectOf = [&](const char* path) {
            return fresh.find(path)->getComponent<engine::RectTransform>()->screenRect();
        };
        const engine::Rect prev = rectOf("Canvas/Garage/PrevBtn"), next = rectOf("Canvas/Garage/NextBtn");
        const engine::Rect title = rectOf("Canvas/Garage/TitleBand"), name = rectOf("Canvas/Garage/NameBand");
        const engine::CameraView view = engine::cameraViewOf(*camera, screen.x / screen.y);
        engine::GameObject* table = garage->vehicle.get();
        // The turntable's own script is switched off so that the angle comes from the loop below
        // alone.
        table->getComponent<TurnTable>()->setEnabled(false);
        for (int v = 0; v < garage->vehicleCount(); ++v) {
            if (v > 0) garage->NextVehicle(nullptr);
            // Inside this loop `shown` is the vehicle on the table and hides the helper function
            // of the same name.
            engine::GameObject* shown = table->child(v);
            for (int degrees = 0; degrees < 360; degrees += 15) {
                table->transform().setLocalEulerAngles({0.0f, float(degrees), 0.0f});
                // The bounds start inside out, so the first vertex replaces both and later ones
                // only widen them.
                glm::vec2 lo(1e9f), hi(-1e9f);
                std::vector<engine::MeshRenderer*> parts;
                shown->getComponentsInChildren(parts, false);
                for (engine::MeshRenderer* r : parts) {
                    const glm::mat4 m = view.proj * view.view * r->transform().localToWorld();
                    for (const engine::MeshVertex& vx : r->mesh->vertices) {
                        const glm::vec4 c = m * glm::vec4(vx.position, 1.0f);
                        // Dividing by w gives -1 to 1 across the screen, which is mapped to 0 to 1
                        // and then to pixels: 0.5 on a 1280 wide screen becomes 0.75, so 960. This
                        // puts the vertices in the same units as the interface rectangles.
                        const glm::vec2 p = (glm::vec2(c) / c.w * 0.5f + 0.5f) * screen;
                        lo = glm::min(lo, p);
                        hi = glm::max(hi, p);
                    }
                }
                const std::string at = shown->name + " at " + std::to_string(degrees) + " degrees";
                EXPECT_GT(lo.x, prev.x + prev.width) << at << ": under the < arrow";
                EXPECT_LT(hi.x, next.x) << at << ": under the > arrow";
                // Screen y grows upwards and a rectangle's y is its lower edge. The vehicle's top
                // is therefore held against the title's y, and its bottom against the name band's
                // y plus height.
                EXPECT_LT(hi.y, title.y) << at << ": up into the title bar";
                EXPECT_GT(lo.y, name.y + name.height) << at << ": down over its name";
            }
        }
    }
}

// The starter car costs nothing and is the player's from a fresh install on; Play on a vehicle not owned
// says it is locked and stays in the garage, where an owned one drives off to the level scene.
TEST_F(Garage, TheFreeStarterCarIsOwnedAndPlayOnALockedVehicleAsksToBuyIt) {
    open(0);
    ASSERT_EQ(vs->vehicleprices[0], 0);
    // Opening the garage already stores the starter car as owned, so no purchase is needed.
    EXPECT_EQ(env.store().getInt("vehicle0lock"), 1);
    EXPECT_FALSE(vs->Buybtn->activeSelf()) << "no buy button reading 0 over the starter car";
    EXPECT_FALSE(vs->vehiclelock->activeSelf());
    vs->NextVehicle(nullptr);
    EXPECT_FALSE(env.store().hasKey("vehicle1lock"));
    vs->Play(nullptr);
    // Two frames are enough for a scene change to happen, as the second Play below shows, so still
    // being in the garage means that none was asked for.
    env.frames(2);
    EXPECT_TRUE(vs->lockedDialoge->activeSelf());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), kGarage);
    vs->lockedOKBtn(nullptr);
    vs->PrevVehicle(nullptr);
    vs->Play(nullptr);
    env.frames(2);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), kGarage + 1);
    EXPECT_EQ(env.store().getInt("vehicle"), 0);
}

// Each card keeps its number whatever is selected, and a locked card's lock covers all of it, opaque,
// so that no digit shows through the lock's "LOCKED".
TEST(LevelSelection, CardsKeepTheirNumbersAndLocksHideThemWhole) {
    TestEnv env;
    engine::Canvas::setScreenSize({1280, 720});
    env.store().setInt("unlocklevelno", 3);
    env.loadScene(kLevelSelection);
    env.frames(1);
    auto* ls = component<LevelSelectionScript>(env, "Canvas/LevelSelection");
    auto number = [&](int n) -> engine::Text* {
        engine::Text* t = ls->levels->child(n - 1)->findChild("Label")->getComponent<engine::Text>();
        // A label that is hidden or disabled counts as missing, so the ASSERT fails for it even if
        // its text is right.
        return t->isActiveAndEnabled() ? t : nullptr;
    };
    // All three are open levels. Ending on 2 again checks that a card which was selected and then
    // left still has its number.
    for (int selected : {2, 3, 1, 2}) {
        ls->LevelSelect(selected);
        env.frames(1);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(number(n)) << "level " << n << " after selecting " << selected;
            EXPECT_EQ(number(n)->text, std::to_string(n)) << "after selecting " << selected;
        }
    }
    // Later entries are drawn over earlier ones, so the greater index is the one on top.
    const auto order = engine::UIEventSystem::drawOrder();
    auto drawnAt = [&](const engine::GameObject* o) {
        return std::find(order.begin(), order.end(), o->getComponent<engine::RectTransform>()) - order.begin();
    };
    for (int n = 4; n <= 10; ++n) {
        ASSERT_TRUE(ls->isLocked(n));
        const engine::GameObject* lock = ls->levelsLock->child(n - 1);
        const engine::GameObject* card = ls->levels->child(n - 1);
        const engine::Rect l = lock->getComponent<engine::RectTransform>()->screenRect();
        const engine::Rect c = card->getComponent<engine::RectTransform>()->screenRect();
        // The lock's rectangle must reach all four edges of the card, with half a pixel of slack
        // on each for rounding in the layout.
        EXPECT_TRUE(l.x <= c.x + 0.5f && l.y <= c.y + 0.5f && l.x + l.width >= c.x + c.width - 0.5f &&
                    l.y + l.height >= c.y + c.height - 0.5f)
            << "the lock covers card " << n;
        EXPECT_EQ(lock->getComponent<engine::Image>()->color.a, 1.0f) << n;
        EXPECT_GT(drawnAt(lock), drawnAt(card->findChild("Label"))) << "the lock is drawn over card " << n;
    }
}

// Every button of every scene, shown now or later, shrinks to the pressed look while it is held and
// springs back when let go (released off it: nothing is clicked).
TEST(Buttons, EveryButtonOfEverySceneShrinksWhileHeld) {
    // A level of 0 leaves levelno unset. Scene 5 is loaded twice, once for level 31 and once for
    // level 1, as its buttons may depend on the level.
    struct Case {
        int scene, level;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{5, 31}, Case{5, 1}}) {
        TestEnv env;
        if (c.level) env.store().setInt("levelno", c.level);
        env.loadScene(c.scene);
        env.frames(1);
        std::vector<engine::Button*> buttons;
        // Buttons in the persistent scene are collected along with those of the loaded one, since
        // both can be on screen together.
        for (engine::Scene* scene : {&engine::SceneManager::activeScene(), &env.engine().persistentScene()})
            for (engine::GameObject* root : scene->roots()) root->getComponentsInChildren(buttons);
        EXPECT_FALSE(buttons.empty()) << "scene " << c.scene;
        for (engine::Button* b : buttons) {
            const std::string name = "scene " + std::to_string(c.scene) + ": " + b->gameObject().path();
            // Only buttons that can be used are held to the pressed look; the rest are passed
            // over.
            if (!b->interactable) continue;
            b->pointerDown();
            EXPECT_FLOAT_EQ(b->transform().localScale().x, 0.8f) << name;
            b->pointerUp(false);
            EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.0f) << name;
        }
    }
}
