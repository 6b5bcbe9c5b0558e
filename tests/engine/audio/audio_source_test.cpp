/*
 * Loads small JSON scenes with audio sources, advances them a counted number of frames, and checks
 * playback position, recorded calls or mixed samples against times worked out from 1/60 s frames.
 * The source tests share a fixture that registers test clips, loads one speaker and empties the
 * call recorder. The placement test instead captures the mix and compares the loudness of the two
 * ears as the source and the cameras change. The clip tests compare generated samples after
 * clearing the cache, since without that a clip would only be compared with itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/mix_capture.hpp"
#include "tests/support/test_env.hpp"

using engine::AudioSource;
using testing_support::TestEnv;

namespace {
// Clips of known lengths for the tests: one second and a tenth of a second of tone.
void defineTestClips() {
    engine::AudioClips::define("test_second", [] {
        engine::AudioClip c;
        engine::synth::addTone(c.samples, c.sampleRate, 0.0f, 1.0f, 440.0f, 0.5f);
        return c;
    });
    // A tenth of a second is six frames, so a blip started now is over after seven.
    engine::AudioClips::define("test_blip", [] {
        engine::AudioClip c;
        engine::synth::addTone(c.samples, c.sampleRate, 0.0f, 0.1f, 880.0f, 0.5f);
        return c;
    });
}

// The two pointers are borrowed: the source belongs to the loaded scene and the recorder to the
// audio system, so neither may be used after this fixture is gone or another scene is loaded.
struct AudioEnv {
    TestEnv env;
    AudioSource* src = nullptr;
    engine::AudioOutput* rec = nullptr;
    explicit AudioEnv(bool loop = false) {
        // The clips must be registered before the scene loads, because a scene that names an
        // unknown clip fails with SceneError.
        defineTestClips();
        env.loadSceneJson(std::string(R"({"name": "t", "objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "clip": "test_second", "loop": )") +
                          (loop ? "true" : "false") + "}]}]}");
        src = env.find("Speaker")->getComponent<AudioSource>();
        rec = engine::AudioSystem::current()->recorder();
        // Taking the calls empties the recorder, so a test counts only what it does itself and
        // nothing from loading.
        rec->take();
    }
};
}  // namespace

TEST(AudioSource, ClipEndsOrLoopsOnRealTimeWhateverTheTimeScale) {
    for (bool loop : {false, true}) {
        AudioEnv t(loop);
        engine::Time::setTimeScale(0.0f);  // sound does not stop with game time
        t.src->play();
        EXPECT_TRUE(t.src->isPlaying());
        t.env.frames(30);
        // 30 frames of 1/60 s make 0.5 s. The tolerance is far below one frame (about 0.0167 s),
        // so being a single frame out fails.
        EXPECT_NEAR(t.src->time(), 0.5f, 1e-3f);
        // 70 frames in all are about 1.167 s, past the end of the one-second clip: without looping
        // it has stopped, with looping it stands at about 0.167 s.
        t.env.frames(40);
        EXPECT_EQ(t.src->isPlaying(), loop);
        if (loop) {
            EXPECT_NEAR(t.src->time(), 70.0f / 60.0f - 1.0f, 1e-3f);
        }
    }
}

TEST(AudioSource, PitchChangesTheRateAndPlayRestarts) {
    AudioEnv t;
    t.src->pitch = 2.0f;
    t.src->play();
    // 15 frames are 0.25 s of real time, which at double pitch moves 0.5 s through the clip.
    t.env.frames(15);
    EXPECT_NEAR(t.src->time(), 0.5f, 1e-3f);
    t.src->play();
    EXPECT_FLOAT_EQ(t.src->time(), 0.0f);
    // At double pitch the clip lasts 30 frames, so 31 take it just past its end. Had the second
    // play() not restarted it, it would have ended after 15.
    t.env.frames(31);
    EXPECT_FALSE(t.src->isPlaying());
}

TEST(AudioSource, OneShotPlaysOverTheClipAndStopEndsBoth) {
    AudioEnv t(true);
    t.src->play();
    t.env.frames(12);
    const float before = t.src->time();
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    EXPECT_EQ(t.src->oneShotsPlaying(), 2);
    EXPECT_TRUE(t.src->isPlaying());
    EXPECT_FLOAT_EQ(t.src->time(), before) << "a one-shot does not interrupt the clip";
    t.env.frames(7);
    EXPECT_EQ(t.src->oneShotsPlaying(), 0);
    EXPECT_TRUE(t.src->isPlaying());

    // The looping clip is still playing here, so stop() has both a clip and a one-shot to end.
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    t.src->stop();
    EXPECT_FALSE(t.src->isPlaying());
    EXPECT_EQ(t.src->oneShotsPlaying(), 0);
    // A one-shot on a stopped source still plays.
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    EXPECT_EQ(t.src->oneShotsPlaying(), 1);
    EXPECT_FALSE(t.src->isPlaying());
}

TEST(AudioSource, RecordsEveryCallWithWhetherItCouldBeHeard) {
    AudioEnv t;
    engine::AudioListener::setVolume(0.0f);
    t.src->play();
    // Whether a call could be heard is settled when it is made: raising the volume now leaves the
    // earlier play recorded as unheard.
    engine::AudioListener::setVolume(1.0f);
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    t.src->mute = true;
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    t.src->stop();
    const auto calls = t.rec->take();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].call, "play");
    EXPECT_EQ(calls[0].clip, "test_second");
    EXPECT_EQ(calls[0].source, "Speaker");
    EXPECT_FALSE(calls[0].heard);
    EXPECT_EQ(calls[1].call, "playOneShot");
    EXPECT_TRUE(calls[1].heard);
    EXPECT_FALSE(calls[2].heard);
    EXPECT_EQ(calls[3].call, "stop");
    // The earlier take() handed over the four calls and left the recorder empty.
    EXPECT_TRUE(t.rec->take().empty());
}

TEST(AudioSource, AnInactiveSourcePlaysNothingAndGoingInactiveStopsIt) {
    AudioEnv t;
    t.src->play();
    t.src->gameObject().setActive(false);
    // No frame runs in between, so going inactive has to stop the clip at once and not at the next
    // update.
    EXPECT_FALSE(t.src->isPlaying());
    t.src->play();
    t.src->playOneShot(engine::AudioClips::get("test_blip"));
    EXPECT_FALSE(t.src->isPlaying());
    EXPECT_EQ(t.src->oneShotsPlaying(), 0);
    EXPECT_EQ(AudioSource::active().size(), 0u);
}

TEST(AudioClips, UnknownClipNamesAndBusesAreSceneErrors) {
    TestEnv env;
    EXPECT_THROW(env.loadSceneJson(R"({"name": "t", "objects": [{"name": "S", "components": [
        {"type": "AudioSource", "clip": "no_such_clip"}]}]})"),
                 engine::SceneError);
    // The clip "click" exists, so only the bus name can make this scene fail.
    EXPECT_THROW(env.loadSceneJson(R"({"name": "t", "objects": [{"name": "S", "components": [
        {"type": "AudioSource", "clip": "click", "bus": "voices"}]}]})"),
                 engine::SceneError);
}

// A source placed in the world is heard from the camera that shows the screen: louder in the ear it is on,
// half as loud at twice the distance, out of hearing past its farthest; turning round turns it over. An
// unplaced source sounds the same in both ears wherever it is.
TEST(AudioSource, APlacedSourceIsHeardByItsDirectionAndDistanceFromTheCamera) {
    defineTestClips();
    TestEnv env;
    // "Map" has the higher depth but is orthographic and 300 units up. Were it the listener, the
    // speaker would be beyond its maxDistance of 100 and every reading silent.
    env.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Map", "position": [0, 300, 0], "components": [{"type": "Camera", "orthographic": true, "depth": 5}]},
        {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "test_second", "loop": true,
            "playOnAwake": true, "spatialBlend": 1.0, "minDistance": 4.0, "maxDistance": 100.0}]}]})");
    auto& mix = testing_support::captureMix();
    auto* src = env.find("Speaker")->getComponent<AudioSource>();
    // Each ear's RMS with the source at a place, once the mix has moved there.
    auto heardAt = [&](glm::vec3 at) {
        src->transform().setPosition(at);
        env.frames(2);
        // Throws away the samples mixed while the source was moving, so the half second that
        // follows measures the new place alone.
        mix.takeSamples();
        env.frames(30);
        return testing_support::statsOf(mix.takeSamples()).rms;
    };
    // Index 0 is the left ear and 1 the right. With minDistance 4 the near ear's gain is 4/8 = 0.5
    // at 8 units and 4/16 = 0.25 at 16.
    const auto right8 = heardAt({8, 0, 0}), right16 = heardAt({16, 0, 0}), left8 = heardAt({-8, 0, 0});
    // 2 lies inside minDistance, where the gain stays at 1, twice that at 8; 101 lies just past
    // maxDistance.
    const auto ahead8 = heardAt({0, 0, 8}), near = heardAt({0, 0, 2}), far = heardAt({0, 0, 101});
    EXPECT_GT(right8[1], 2.0 * right8[0]) << "to the right: louder on the right";
    EXPECT_NEAR(right16[1], right8[1] / 2, right8[1] * 0.02) << "half as loud at twice the distance";
    EXPECT_NEAR(left8[0], right8[1], 1e-4) << "to the left: the same on the left";
    EXPECT_NEAR(ahead8[0], ahead8[1], 1e-6) << "straight ahead: both ears alike";
    EXPECT_NEAR(ahead8[0], right8[1], 1e-4) << "the near ear hears it at full loudness";
    EXPECT_NEAR(near[0], 2.0 * ahead8[0], ahead8[0] * 0.02) << "full loudness within the least distance";
    EXPECT_EQ(far[0] + far[1], 0.0) << "out of hearing";
    env.find("Eye")->transform().setEulerAngles({0, 180, 0});
    const auto turned = heardAt({8, 0, 0});
    EXPECT_NEAR(turned[0], right8[1], 1e-4) << "turned round, it is on the left";

    // The camera drawn on top is the one heard from: a close-up of the place.
    env.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Close", "position": [16, 0, 0], "components": [{"type": "Camera", "depth": 2}]}]})");
    env.frames(1);
    EXPECT_EQ(engine::AudioListener::pose().position, glm::vec3(16, 0, 0));
    // With the close-up inactive, the listener falls back to "Eye" at the origin after one frame.
    env.find("Close")->setActive(false);
    env.frames(1);
    EXPECT_EQ(engine::AudioListener::pose().position, glm::vec3(0, 0, 0));

    // Unplaced, it is the same in both ears wherever it is.
    src = nullptr;
    env.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Speaker", "position": [30, 0, 0], "components": [{"type": "AudioSource", "clip": "test_second",
            "loop": true, "playOnAwake": true}]}]})");
    env.frames(30);
    mix.takeSamples();
    env.frames(30);
    const auto flat = testing_support::statsOf(mix.takeSamples()).rms;
    // A sine of amplitude 0.5 has an RMS of about 0.354; the bound leaves room for gain lost in
    // the mix while still ruling out silence.
    EXPECT_GT(flat[0], 0.2);
    EXPECT_DOUBLE_EQ(flat[0], flat[1]);
}

// The game's own clips: made in code, the same every run, within range, and the loops join smoothly.
TEST(AudioClips, GameClipsAreMadeInCodeAndLoopCleanly) {
    TestEnv env;
    for (const char* name : {"click", "door_open", "door_close", "music", "site_ambience"}) {
        auto clip = engine::AudioClips::get(name);
        ASSERT_TRUE(clip) << name;
        ASSERT_FALSE(clip->samples.empty()) << name;
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // The reference in clip outlives the cached entry, so the next get() makes the samples
        // afresh and there are two separate results to compare.
        engine::AudioClips::clearCache();
        EXPECT_EQ(engine::AudioClips::get(name)->samples, clip->samples) << name << " is the same every time";
    }
    for (const char* loop : {"music", "site_ambience"}) {
        auto clip = engine::AudioClips::get(loop);
        // With both ends under 0.01, the step from the last sample back to the first is under
        // 0.02, too small for a loud click at the join.
        EXPECT_LT(std::fabs(clip->samples.front()), 0.01f) << loop;
        EXPECT_LT(std::fabs(clip->samples.back()), 0.01f) << loop;
    }
    EXPECT_NEAR(engine::AudioClips::get("music")->length(), 16.0f, 0.6f);
    EXPECT_LT(engine::AudioClips::get("click")->length(), 0.05f);
}

// Clips made ahead on worker threads are the ones made on first use: every game clip, sample for sample.
TEST(AudioClips, ClipsMadeAheadAreTheSameAsOnFirstUse) {
    TestEnv env;
    const std::vector<std::string> names = engine::AudioClips::names();
    std::vector<engine::AudioClipRef> inline_;
    engine::AudioClips::clearCache();
    for (const std::string& n : names) inline_.push_back(engine::AudioClips::get(n));
    // Cleared again so that makeAhead() has every clip to make and does not find the ones just
    // cached.
    engine::AudioClips::clearCache();
    engine::AudioClips::makeAhead();
    engine::AudioClips::makeAhead();  // twice does no harm
    for (size_t i = 0; i < names.size(); ++i) {
        auto ahead = engine::AudioClips::get(names[i]);
        ASSERT_TRUE(ahead) << names[i];
        EXPECT_EQ(ahead->name, names[i]);
        EXPECT_EQ(ahead->samples, inline_[i]->samples) << names[i];
        // Compares the references, not the samples: a second get() must return the clip already
        // made.
        EXPECT_EQ(engine::AudioClips::get(names[i]), ahead) << "made once";
    }
    // Forgetting clips still being made waits for them.
    engine::AudioClips::makeAhead();
    engine::AudioClips::clearCache();
    // Clearing in the middle of the work must leave nothing half-made behind: each clip made anew
    // still equals the first set.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(engine::AudioClips::get(names[i])->samples, inline_[i]->samples) << names[i];
}
