// The mixer's arithmetic, and how the game's sources become its commands, in-process and without a device.
#include "engine/audio/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "tests/support/test_env.hpp"

using engine::AudioClip;
using engine::AudioMixer;
using engine::MixCommand;
using Kind = engine::MixCommand::Kind;

namespace {

AudioClip clipOf(std::vector<float> samples, int rate = 8000) {
    AudioClip c;
    c.sampleRate = rate;
    c.samples = std::move(samples);
    return c;
}

MixCommand play(std::uint64_t source, const AudioClip& clip, float volume, float pitch = 1.0f, bool loop = false) {
    MixCommand c;
    c.kind = Kind::Play;
    c.source = source;
    c.clip = &clip;
    c.volume = volume;
    c.pitch = pitch;
    c.loop = loop;
    return c;
}

MixCommand command(Kind k, std::uint64_t source, float volume = 1.0f, float pitch = 1.0f) {
    MixCommand c;
    c.kind = k;
    c.source = source;
    c.volume = volume;
    c.pitch = pitch;
    return c;
}

/// `frames` frames of a stereo mixer; checks both channels carry the same and returns the left one.
std::vector<float> render(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    m.render(out.data(), frames);
    std::vector<float> left;
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(out[static_cast<size_t>(f) * 2], out[static_cast<size_t>(f) * 2 + 1]);
        left.push_back(out[static_cast<size_t>(f) * 2]);
    }
    return left;
}

}  // namespace

// Each voice is scaled by its source's volume (a one-shot by its own scale too), voices add up, the global
// volume scales the sum, and the result is clipped.
TEST(AudioMixer, ScalesAddsAndClips) {
    const AudioClip half = clipOf(std::vector<float>(100, 0.5f));
    const AudioClip loud = clipOf(std::vector<float>(100, 0.9f));
    AudioMixer m(8000, 2);
    m.apply(play(1, half, 0.5f));
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.25f);
    m.apply(command(Kind::Master, 0, 0.5f));
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.125f);
    MixCommand shot = play(1, half, 0.4f);  // a one-shot at 0.4 of the source's 0.5
    shot.kind = Kind::OneShot;
    shot.sourceVolume = 0.5f;
    m.apply(shot);
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.5f * (0.25f + 0.1f));
    m.apply(command(Kind::Set, 1, 1.0f));  // the source louder: its one-shot follows
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.5f * (0.5f + 0.2f));
    m.apply(command(Kind::Master, 0, 1.0f));
    m.apply(play(2, loud, 1.0f));
    EXPECT_FLOAT_EQ(render(m, 1)[0], 1.0f) << "0.5 + 0.2 + 0.9 clips";
    m.apply(command(Kind::Stop, 1));  // its clip and its one-shot
    EXPECT_FLOAT_EQ(render(m, 1)[0], 0.9f);
    EXPECT_EQ(m.voicesPlaying(), 1);
}

// A clip plays at its own rate whatever the device's: rates and pitch set the step through the clip,
// and samples between are interpolated.
TEST(AudioMixer, ResamplesByRateAndPitch) {
    const AudioClip ramp = clipOf({0.0f, 0.2f, 0.4f, 0.6f}, 8000);
    struct Case {
        int deviceRate;
        float pitch;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {8000, 1.0f, {0.0f, 0.2f, 0.4f, 0.6f, 0.0f}},
        {16000, 1.0f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f}},  // the last sample fades to silence
        {8000, 2.0f, {0.0f, 0.4f, 0.0f}},
        {4000, 1.0f, {0.0f, 0.4f, 0.0f}},
        {8000, 0.5f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceRate) + " Hz, pitch " + std::to_string(c.pitch));
        AudioMixer m(c.deviceRate, 2);
        m.apply(play(1, ramp, 1.0f, c.pitch));
        const auto got = render(m, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6f) << "frame " << i;
    }
    // Pitch changes while playing.
    AudioMixer m(8000, 2);
    m.apply(play(1, ramp, 1.0f));
    render(m, 1);
    m.apply(command(Kind::Set, 1, 1.0f, 2.0f));
    EXPECT_NEAR(render(m, 1)[0], 0.2f, 1e-6f);
    EXPECT_NEAR(render(m, 1)[0], 0.6f, 1e-6f);
}

// A clip that is not looped ends and leaves silence; a looped one wraps; playing again restarts the
// source's clip but leaves its one-shots be.
TEST(AudioMixer, EndsLoopsAndRestarts) {
    const AudioClip three = clipOf({0.1f, 0.2f, 0.3f});
    AudioMixer once(8000, 2), looped(8000, 2);
    once.apply(play(1, three, 1.0f));
    looped.apply(play(1, three, 1.0f, 1.0f, true));
    const auto a = render(once, 5), b = render(looped, 7);
    EXPECT_EQ(a, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f}));
    EXPECT_EQ(once.voicesPlaying(), 0);
    EXPECT_EQ(b, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}));

    MixCommand shot = play(1, three, 1.0f);
    shot.kind = Kind::OneShot;
    looped.apply(shot);
    looped.apply(play(1, three, 1.0f, 1.0f, true));
    EXPECT_EQ(looped.voicesPlaying(), 2);
    EXPECT_FLOAT_EQ(render(looped, 1)[0], 0.1f + 0.1f);
}

// Past the voices there are, a new sound takes the quietest voice's place.
TEST(AudioMixer, ManyVoicesGiveWayToTheNewest) {
    const AudioClip tone = clipOf(std::vector<float>(1000, 0.001f));
    AudioMixer m(8000, 2);
    for (int i = 0; i < AudioMixer::kMaxVoices + 3; ++i)
        m.apply(play(static_cast<std::uint64_t>(i + 1), tone, i == 0 ? 0.1f : 1.0f));
    EXPECT_EQ(m.voicesPlaying(), AudioMixer::kMaxVoices);
    EXPECT_EQ(m.voicesDropped(), 3);
}

// The game's sources become commands: only what changed since the last frame.
TEST(AudioFeed, SaysWhatChangedOnTheSources) {
    testing_support::TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.6,
                                          "playOnAwake": true}]},
        {"name": "Ui", "components": [{"type": "AudioSource", "clip": "click"}]}]})");
    auto* music = env.find("Music")->getComponent<engine::AudioSource>();
    auto* ui = env.find("Ui")->getComponent<engine::AudioSource>();
    engine::AudioFeed feed;
    std::vector<MixCommand> out;
    auto step = [&](float global = 1.0f) {
        out.clear();
        feed.diff(engine::AudioSource::active(), global, out);
        std::vector<Kind> kinds;
        for (const auto& c : out)
            kinds.push_back(c.kind);
        return kinds;
    };
    EXPECT_EQ(step(), (std::vector<Kind>{Kind::Master, Kind::Play}));
    EXPECT_EQ(out[1].source, music->id());
    EXPECT_TRUE(out[1].loop);
    EXPECT_FLOAT_EQ(out[1].volume, 0.6f);
    EXPECT_EQ(out[1].clip, engine::AudioClips::get("music").get());
    EXPECT_TRUE(step().empty()) << "a clip playing on needs nothing";

    music->pitch = 1.5f;
    music->mute = true;
    EXPECT_EQ(step(), (std::vector<Kind>{Kind::Set}));
    EXPECT_FLOAT_EQ(out[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(out[0].pitch, 1.5f);
    music->mute = false;
    music->play();  // a restart
    ui->playOneShot(engine::AudioClips::get("click"), 0.5f);
    ui->playOneShot(engine::AudioClips::get("click"));
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Master, Kind::Play, Kind::OneShot, Kind::OneShot}));
    EXPECT_FLOAT_EQ(out[2].volume, 0.5f);
    EXPECT_EQ(out[2].source, ui->id());
    EXPECT_TRUE(step(0.0f).empty()) << "one-shots are sent once";

    music->stop();
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Stop}));
    music->play();
    step(0.0f);
    env.find("Music")->setActive(false);  // gone from the list: silenced
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Stop}));
    EXPECT_EQ(out[0].source, music->id());
    EXPECT_EQ(feed.clipsKept(), 2u);
}
