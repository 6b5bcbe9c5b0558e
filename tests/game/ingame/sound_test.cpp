// What the levels sound like, as the mix a sound device would play them (mixed in step with the frames, in
// memory): the settings silence all they name, nothing reaches full scale, the engines run only while a
// driver is at them and follow the throttle, and carry no offset.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "game/aids/autopilot.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/sound_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/ingame/vehicle_effects.hpp"
#include "tests/support/mix_capture.hpp"
#include "tests/support/test_env.hpp"

using engine::AudioBus;
using engine::AudioSource;
using testing_support::MixStats;
using testing_support::statsOf;
using testing_support::TestEnv;

namespace {

/// A level scene with the player's settings stored before it loads (0 on, 1 off), its mix captured.
struct HeardLevel {
    TestEnv env;
    engine::MemoryAudioOutput* mix = nullptr;
    /// `onlyTheMachines`: only the engines' and the missions' sounds are heard, no ambience, clicks or doors
    /// (the general source at no volume); with the music switched off, that is every other sound.
    HeardLevel(int level, int sound, int music, bool onlyTheMachines = false, int vehicle = -1) {
        env.store().setInt("levelno", level);
        env.store().setInt("unlocklevelno", level <= 10 ? level : 1);
        env.store().setInt("sound", sound);
        env.store().setInt("music", music);
        if (vehicle >= 0) env.store().setInt("vehicle", vehicle);
        mix = &testing_support::captureMix();
        env.loadScene(5);
        if (onlyTheMachines) SoundManager::instance->generalMusicSource->volume = 0.0f;
        env.frames(1);
    }
    /// As when the player closes the objective dialog.
    void play() { UIManager::instance->SetObjectDialoge(false, ""); }
    std::vector<float> take() { return mix->takeSamples(); }
};

/// Every sound the level can make, at once: the drill, the blast, the clicks and doors, and every source
/// there is played from its start with a one-shot over it.
void playEverything() {
    EventManager::DrillerStatusEvent.raise(true);
    EventManager::DetonateBombEvent.raise();
    EventManager::ClickSoundEvent.raise();
    SoundManager::instance->OpenDoorSound();
    SoundManager::instance->CloseDoorSound();
    const std::vector<AudioSource*> sources = AudioSource::active();
    for (AudioSource* s : sources) {
        s->play();
        s->playOneShot(engine::AudioClips::get("blast"));
    }
}

bool playerOnFoot() {
    const engine::GameObject* p = VehicleManager::instance->chracterPlayer.get();
    return p && p->activeInHierarchy() && p->compareTag("Player");
}

}  // namespace

// With "sound" off no effect reaches the output in any level, whatever plays (the missions' sounds, the
// engines, the doors, the clicks, the ambience, any source there is), while the music plays on; with both
// off the output is silence itself, and with only the music off the effects play without it.
TEST(SoundSetting, SoundOffKeepsEveryEffectOutOfTheMixInEveryLevel) {
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31}) {
        SCOPED_TRACE("level " + std::to_string(level));
        HeardLevel l(level, 1, 0);
        l.play();
        l.env.seconds(1.0);
        playEverything();
        l.env.seconds(0.5);
        l.mix->mixer().resetMeters();
        l.env.seconds(1.5);
        EXPECT_EQ(l.mix->mixer().busPeak(AudioBus::Effects), 0.0f);
        EXPECT_GT(l.mix->mixer().busPeak(AudioBus::Music), 0.05f) << "the music plays on";
    }
    for (const auto& [sound, music] : {std::pair{1, 1}, std::pair{0, 1}}) {
        SCOPED_TRACE("sound " + std::to_string(sound) + ", music " + std::to_string(music));
        HeardLevel l(1, sound, music);
        l.play();
        l.env.seconds(0.5);
        playEverything();
        l.env.seconds(2.0);
        const MixStats all = statsOf(l.take());
        EXPECT_EQ(l.mix->mixer().busPeak(AudioBus::Music), 0.0f);
        if (sound == 1) {
            EXPECT_EQ(all.peak, 0.0f) << "silence";
        } else {
            EXPECT_GT(all.peak, 0.1f) << "the effects play";
        }
    }
}

// The loudest moments of the career, the blast of level 1 heard from the blast camera and the drilling of
// level 2, with the music, the ambience and the engines over them: no sample at or past full scale, and
// still loud.
TEST(Mix, NothingReachesFullScaleThroughTheBlastAndTheDrilling) {
    struct Case {
        int level;
        const char* until;  // the autopilot plays until then...
        double seconds;     // ...and on for as long
    };
    for (const Case& c : {Case{1, "blast", 3.0}, Case{2, "drill: ram", 25.0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        HeardLevel l(c.level, 0, 0);
        Autopilot pilot;
        auto reached = [&] {
            if (std::string(c.until) == "blast") {
                const engine::GameObject* b = l.env.find("LevelManager/Level1/Blast");
                return b && b->activeInHierarchy();
            }
            return pilot.describe()["skill"] == c.until;
        };
        for (int i = 0; i < 60 * 400 && !reached(); ++i) {
            pilot.step();
            l.env.frames(1);
        }
        ASSERT_TRUE(reached()) << "the autopilot got there";
        const MixStats before = statsOf(l.take());
        EXPECT_EQ(before.clipped, 0);
        for (int i = 0; i < static_cast<int>(c.seconds * 60) && !pilot.finished(); ++i) {
            pilot.step();
            l.env.frames(1);
        }
        const MixStats loud = statsOf(l.take());
        EXPECT_EQ(loud.clipped, 0);
        EXPECT_LE(loud.peak, engine::AudioMixer::kCeiling);
        EXPECT_GT(loud.peak, 0.3f) << "loud moments keep their punch";
    }
}

// Level 1 played through: the car's engine is silent while the engineer walks (to the car at the start,
// to the bomb's place and at the safe point) and runs while he sits in it.
TEST(VehicleEngine, TheCarsEngineIsSilentWhileTheEngineerWalks) {
    HeardLevel l(1, 0, 1, true);
    Autopilot pilot;
    // Frames on foot (after a fade-out's few milliseconds) and seated (after the engine has started), and
    // how many of each heard something.
    int onFoot = 0, onFootHeard = 0, seated = 0, seatedHeard = 0;
    // The level puts him in the car for a moment before setting him down beside it: no engine then either.
    int beforeWalkingHeard = 0;
    bool walked = false;
    double since = 0.0;
    bool wasOnFoot = true;
    for (int i = 0; i < 60 * 400; ++i) {
        const engine::GameObject* blast = l.env.find("LevelManager/Level1/Blast");
        if (blast && blast->activeInHierarchy()) break;
        pilot.step();
        l.env.frames(1);
        const bool walking = playerOnFoot();
        since = walking == wasOnFoot ? since + 1.0 / 60 : 0.0;
        wasOnFoot = walking;
        const MixStats frame = statsOf(l.take());
        walked = walked || walking;
        if (!walked) beforeWalkingHeard += frame.peak > 0.0f;
        if (walking && since > 0.05) {
            ++onFoot;
            onFootHeard += frame.peak > 0.0f;
        } else if (!walking && since > 1.0 && engine::Time::timeScale() > 0.0f) {
            ++seated;
            seatedHeard += frame.peak > 0.01f;
        }
    }
    EXPECT_GT(onFoot, 60 * 5) << "he walked a while";
    EXPECT_GT(seated, 60 * 10) << "and drove a while";
    EXPECT_EQ(beforeWalkingHeard, 0) << "frames with the engine heard before he first walks";
    EXPECT_EQ(onFootHeard, 0) << "frames with the engine heard while he walks";
    EXPECT_EQ(seatedHeard, seated) << "the engine runs while he sits in the car";
}

// The engine is louder on the throttle and at high revs and comes back down as the throttle is let go, and
// its sound averages zero, standing or driving.
TEST(VehicleEngine, LoudnessFollowsTheThrottleAndTheMeanStaysAtZero) {
    for (const int vehicle : {0, 2}) {  // the car's engine and a diesel
        SCOPED_TRACE("vehicle " + std::to_string(vehicle));
        HeardLevel l(31, 0, 1, true, vehicle);
        l.play();
        l.env.seconds(1.5);  // the engine starts, and settles at idle
        l.take();
        auto heard = [&](double seconds) {
            l.env.seconds(seconds);
            return statsOf(l.take());
        };
        const MixStats idle = heard(2.0);
        GameController::gameControllers->RacePressed();
        l.env.seconds(0.5);
        l.take();
        const MixStats full = heard(2.0);
        GameController::gameControllers->RaceRelease();
        l.env.seconds(0.5);
        l.take();
        const MixStats released = heard(1.5);
        EXPECT_GT(idle.rms[0], 0.01);
        EXPECT_GT(full.rms[0], idle.rms[0] * 1.5) << "louder on the throttle";
        EXPECT_LT(released.rms[0], full.rms[0] * 0.8) << "quieter as it is let go";
        for (const MixStats* s : {&idle, &full, &released})
            for (double mean : s->mean) EXPECT_NEAR(mean, 0.0, 0.001);
    }
}

// A vehicle left for another (the vehicle switch) keeps its engine running, idling quietly where it stands,
// while the new one's starts; heard from the new one's camera, the old one is quieter the farther it is.
TEST(VehicleEngine, AVehicleLeftForAnotherIdlesQuietlyWhereItStands) {
    HeardLevel l(4, 0, 1, true);
    l.play();
    l.env.seconds(1.0);
    auto engineOf = [&](const char* vehicle) {
        return l.env.find(std::string("Vehicles/") + vehicle + "/Model")->getComponent<VehicleEffects>();
    };
    VehicleEffects* dumper = engineOf("DumperTruck");
    ASSERT_TRUE(dumper->engineRunning());
    EventManager::VehicleChangeEvent.raise(4);
    l.env.seconds(1.0);
    VehicleEffects* excavator = engineOf("Excavator");
    EXPECT_TRUE(excavator->engineRunning());
    EXPECT_TRUE(dumper->engineRunning()) << "left running";
    EXPECT_FLOAT_EQ(dumper->engineSound->volume, dumper->parkedVolume);
    EXPECT_FLOAT_EQ(dumper->engineSound->pitch, dumper->idlePitch);
    // Only the dumper heard, from a camera held near it and then farther off.
    excavator->engineSound->mute = true;
    engine::GameObject* eye = &engine::Camera::main()->gameObject();
    for (const auto& c : eye->components())  // it follows the excavator no more
        if (!dynamic_cast<engine::Camera*>(c.get())) c->setEnabled(false);
    auto heard = [&](float metres) {
        const glm::vec3 at = dumper->engineSound->transform().position();
        eye->transform().setPosition(at - glm::vec3(0.0f, 0.0f, metres));
        eye->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        l.env.seconds(0.2);
        l.take();
        l.env.seconds(0.5);
        return statsOf(l.take()).rms[0];
    };
    const double near = heard(20.0f), far = heard(40.0f);
    EXPECT_GT(near, 0.002);
    EXPECT_NEAR(far, near / 2, near * 0.1);
}
