// The mixer's arithmetic, and how the game's sources become its commands, in-process and without a device.
#include "engine/audio/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "tests/support/test_env.hpp"

using engine::AudioBus;
using engine::AudioClip;
using engine::AudioMixer;
using engine::MixCommand;
using Kind = engine::MixCommand::Kind;

namespace {

constexpr float kFx = AudioMixer::kBusHeadroom[0];
constexpr float kMusic = AudioMixer::kBusHeadroom[1];
/// frames after which every ramp has settled, at 8 kHz
constexpr int kSettle = 200;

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

MixCommand bus(AudioBus b, float volume) {
    MixCommand c = command(Kind::Bus, 0, volume);
    c.bus = b;
    return c;
}

struct Stereo {
    std::vector<float> left, right;
};

/// `frames` frames of a stereo mixer, by channel.
Stereo renderStereo(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    m.render(out.data(), frames);
    Stereo s;
    for (int f = 0; f < frames; ++f) {
        s.left.push_back(out[static_cast<size_t>(f) * 2]);
        s.right.push_back(out[static_cast<size_t>(f) * 2 + 1]);
    }
    return s;
}

/// The left channel, checking the right one carries the same (nothing here is placed).
std::vector<float> render(AudioMixer& m, int frames) {
    Stereo s = renderStereo(m, frames);
    EXPECT_EQ(s.left, s.right);
    return s.left;
}

/// The mix once its ramps have settled: the last frame of a while.
float settled(AudioMixer& m) { return render(m, kSettle).back(); }

float largestStep(const std::vector<float>& s, float before) {
    float step = 0.0f;
    for (float x : s) {
        step = std::max(step, std::fabs(x - before));
        before = x;
    }
    return step;
}

}  // namespace

// Each voice is scaled by its source's volume (a one-shot by its own scale too), voices add up on their bus,
// each bus at its headroom, and the global volume scales the sum.
TEST(AudioMixer, ScalesAndAddsVoicesOnTheirBuses) {
    const AudioClip half = clipOf(std::vector<float>(4000, 0.5f));
    AudioMixer m(8000, 2);
    m.apply(play(1, half, 0.5f));
    EXPECT_FLOAT_EQ(settled(m), 0.25f * kFx);
    m.apply(command(Kind::Master, 0, 0.5f));
    EXPECT_FLOAT_EQ(settled(m), 0.125f * kFx);
    MixCommand shot = play(1, half, 0.4f);  // a one-shot at 0.4 of the source's 0.5
    shot.kind = Kind::OneShot;
    shot.sourceVolume = 0.5f;
    m.apply(shot);
    EXPECT_FLOAT_EQ(settled(m), 0.5f * (0.25f + 0.1f) * kFx);
    m.apply(command(Kind::Set, 1, 1.0f));  // the source louder: its one-shot follows
    EXPECT_FLOAT_EQ(settled(m), 0.5f * (0.5f + 0.2f) * kFx);
    m.apply(command(Kind::Master, 0, 1.0f));
    MixCommand music = play(2, half, 0.4f);
    music.bus = AudioBus::Music;
    m.apply(music);
    EXPECT_FLOAT_EQ(settled(m), (0.5f + 0.2f) * kFx + 0.2f * kMusic);
    m.apply(command(Kind::Stop, 1));  // its clip and its one-shot
    EXPECT_FLOAT_EQ(settled(m), 0.2f * kMusic);
    EXPECT_EQ(m.voicesPlaying(), 1);
}

// A bus switched off silences every voice on it, those started later too, and leaves the other bus be; its
// meter says what it put in the mix.
TEST(AudioMixer, ABusOffSilencesEverythingOnIt) {
    const AudioClip tone = clipOf(std::vector<float>(8000, 0.2f));
    for (const AudioBus off : {AudioBus::Effects, AudioBus::Music}) {
        SCOPED_TRACE(engine::audioBusName(off));
        const AudioBus on = off == AudioBus::Effects ? AudioBus::Music : AudioBus::Effects;
        AudioMixer m(8000, 2);
        m.apply(bus(off, 0.0f));
        for (std::uint64_t id = 1; id <= 4; ++id) {
            MixCommand c = play(id, tone, 1.0f);
            c.kind = id % 2 ? Kind::Play : Kind::OneShot;
            c.bus = id <= 2 ? off : on;
            m.apply(c);
        }
        render(m, kSettle);
        m.resetMeters();
        m.apply(play(5, tone, 1.0f));  // after the bus went off
        MixCommand late = play(6, tone, 1.0f);
        late.bus = off;
        m.apply(late);
        EXPECT_FLOAT_EQ(settled(m), 0.2f * 2 * AudioMixer::kBusHeadroom[static_cast<size_t>(on)] +
                                        (on == AudioBus::Effects ? 0.2f * kFx : 0.0f));
        EXPECT_EQ(m.busPeak(off), 0.0f);
        EXPECT_GT(m.busPeak(on), 0.2f);
        m.apply(bus(off, 1.0f));
        render(m, kSettle);
        EXPECT_GT(m.busPeak(off), 0.2f) << "on again";
    }
}

// A clip plays at its own rate whatever the device's: rates and pitch set the step through the clip,
// and samples between are interpolated.
TEST(AudioMixer, ResamplesByRateAndPitch) {
    // A looped ramp, so the values go on past the fade-in.
    const AudioClip ramp = clipOf({0.0f, 0.2f, 0.4f, 0.6f}, 8000);
    struct Case {
        int deviceRate;
        float pitch;
        std::vector<float> expected;  // from a whole number of loops in
    };
    const Case cases[] = {
        {8000, 1.0f, {0.0f, 0.2f, 0.4f, 0.6f, 0.0f}},
        {16000, 1.0f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f}},  // the last sample leads to the first
        {8000, 2.0f, {0.0f, 0.4f, 0.0f}},
        {4000, 1.0f, {0.0f, 0.4f, 0.0f}},
        {8000, 0.5f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceRate) + " Hz, pitch " + std::to_string(c.pitch));
        AudioMixer m(c.deviceRate, 2);
        m.apply(play(1, ramp, 1.0f, c.pitch, true));
        // Frames per loop: 4 samples at the step's rate.
        const int loop = static_cast<int>(std::lround(4.0 * c.deviceRate / 8000 / c.pitch));
        render(m, loop * 20);
        const auto got = render(m, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i] * kFx, 1e-5f) << "frame " << i;
    }
    // Pitch changes while playing.
    AudioMixer m(8000, 2);
    m.apply(play(1, ramp, 1.0f, 1.0f, true));
    render(m, 4 * 50 + 1);
    m.apply(command(Kind::Set, 1, 1.0f, 2.0f));
    EXPECT_NEAR(render(m, 1)[0], 0.2f * kFx, 1e-5f);
    EXPECT_NEAR(render(m, 1)[0], 0.6f * kFx, 1e-5f);
}

// A clip that is not looped ends and leaves silence; a looped one wraps; playing again restarts the
// source's clip (the old one fades out under it) but leaves its one-shots be.
TEST(AudioMixer, EndsLoopsAndRestarts) {
    const AudioClip three = clipOf({0.1f, 0.2f, 0.3f});
    AudioMixer once(8000, 2), looped(8000, 2);
    once.apply(play(1, three, 1.0f));
    looped.apply(play(1, three, 1.0f, 1.0f, true));
    const auto a = render(once, 5);
    EXPECT_EQ(once.voicesPlaying(), 0);
    EXPECT_EQ(a[3], 0.0f);
    EXPECT_EQ(a[4], 0.0f);
    render(looped, 3 * 100);
    const auto b = render(looped, 4);
    for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(b[i], (0.1f + 0.1f * static_cast<float>(i % 3)) * kFx, 1e-6f);

    MixCommand shot = play(1, three, 1.0f);
    shot.kind = Kind::OneShot;
    looped.apply(shot);
    looped.apply(play(1, three, 1.0f, 1.0f, true));
    EXPECT_EQ(looped.voicesPlaying(), 3) << "the old clip fading out, the new one and the one-shot";
    render(looped, kSettle);
    EXPECT_EQ(looped.voicesPlaying(), 1) << "the one-shot ended, the old clip faded out";
}

// Past the voices there are, a new sound takes the place of one fading out, or else the quietest's.
TEST(AudioMixer, ManyVoicesGiveWayToTheNewest) {
    const AudioClip tone = clipOf(std::vector<float>(1000, 0.001f));
    AudioMixer m(8000, 2);
    for (int i = 0; i < AudioMixer::kMaxVoices + 3; ++i)
        m.apply(play(static_cast<std::uint64_t>(i + 1), tone, i == 0 ? 0.1f : 1.0f));
    EXPECT_EQ(m.voicesPlaying(), AudioMixer::kMaxVoices);
    EXPECT_EQ(m.voicesDropped(), 3);
}

// No change of loudness takes effect within one sample: starts, stops, volume changes, mutes, restarts, the
// global volume (the pause) and a bus switched off all move over a few milliseconds, and get there. A
// steady clip shows it: without the ramps each would be a step of half of full scale.
TEST(AudioMixer, EveryChangeOfLoudnessIsSpreadOverAFewMilliseconds) {
    constexpr int kRate = 48000;
    const AudioClip steady = clipOf(std::vector<float>(kRate, 0.8f), kRate);
    const int ramp = static_cast<int>(AudioMixer::kRampSeconds * kRate) + 2;
    struct Case {
        const char* what;
        std::vector<MixCommand> change;
        float after;  // the mix once it has got there, before the headroom
    };
    MixCommand music = play(1, steady, 1.0f, 1.0f, true);
    music.bus = AudioBus::Music;
    MixCommand shot = play(1, steady, 0.25f);
    shot.kind = Kind::OneShot;
    const Case cases[] = {
        {"stop", {command(Kind::Stop, 1)}, 0.0f},
        {"mute", {command(Kind::Set, 1, 0.0f)}, 0.0f},
        {"volume", {command(Kind::Set, 1, 0.25f)}, 0.2f},
        {"pause", {command(Kind::Master, 0, 0.0f)}, 0.0f},
        {"bus off", {bus(AudioBus::Effects, 0.0f)}, 0.0f},
        {"restart", {play(1, steady, 1.0f, 1.0f, true)}, 0.8f},
        {"one-shot", {shot}, 1.0f},
        {"start", {play(2, steady, 0.25f, 1.0f, true)}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer m(kRate, 2);
        m.apply(play(1, steady, 1.0f, 1.0f, true));
        const float before = render(m, ramp).back();
        EXPECT_FLOAT_EQ(before, 0.8f * kFx);
        for (const MixCommand& cmd : c.change) m.apply(cmd);
        const auto out = render(m, ramp);
        EXPECT_LT(largestStep(out, before), 0.005f);
        EXPECT_NEAR(out.back(), c.after * kFx, 1e-4f) << "got there within the ramp";
    }
}

// Whatever is played at once, no sample reaches full scale: the limiter holds the peaks near its level and
// bends what its attack lets past under the ceiling. A mix that is not loud passes untouched, and after a
// loud moment the limiter lets go again.
TEST(AudioMixer, NoSampleReachesFullScale) {
    constexpr int kRate = 48000;
    std::vector<float> square(kRate);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 60) % 2 ? 1.0f : -1.0f;
    const AudioClip loud = clipOf(square, kRate);
    const AudioClip quiet = clipOf(std::vector<float>(kRate, 0.5f), kRate);
    AudioMixer m(kRate, 2);
    m.apply(play(100, quiet, 1.0f, 1.0f, true));
    EXPECT_FLOAT_EQ(render(m, 2000).back(), 0.5f * kFx) << "under the limit: untouched";
    for (std::uint64_t id = 1; id <= 6; ++id) {
        MixCommand c = play(id, loud, 1.0f, 1.0f + 0.1f * static_cast<float>(id));
        c.bus = id % 2 ? AudioBus::Effects : AudioBus::Music;
        m.apply(c);
    }
    const auto peaks = renderStereo(m, kRate / 2);
    float peak = 0.0f;
    for (const auto* ch : {&peaks.left, &peaks.right})
        for (float x : *ch) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, AudioMixer::kCeiling);
    EXPECT_GT(peak, AudioMixer::kLimit * 0.95f) << "loud stays loud";
    EXPECT_LT(m.limiterGain(), 0.5f);
    for (std::uint64_t id = 1; id <= 6; ++id) m.apply(command(Kind::Stop, id));
    const auto after = render(m, kRate);
    EXPECT_NEAR(after.back(), 0.5f * kFx, 1e-3f) << "let go";
    EXPECT_GT(m.limiterGain(), 0.99f);

    // A clip of nonsense values brings silence, not noise that never ends.
    const AudioClip broken = clipOf({std::numeric_limits<float>::quiet_NaN(), 0.5f}, kRate);
    m.apply(play(7, broken, 1.0f));
    for (float x : render(m, 8)) EXPECT_TRUE(std::isfinite(x));
    EXPECT_NEAR(render(m, kRate).back(), 0.5f * kFx, 1e-3f);
}

// A voice is heard in each ear by its share, and a device with one channel gets both ears' mean.
TEST(AudioMixer, PlacesVoicesBetweenTheEars) {
    const AudioClip tone = clipOf(std::vector<float>(4000, 0.5f));
    MixCommand c = play(1, tone, 1.0f);
    c.left = 0.3f;
    c.right = 1.0f;
    AudioMixer stereo(8000, 2), mono(8000, 1);
    stereo.apply(c);
    mono.apply(c);
    std::vector<float> one(kSettle);
    mono.render(one.data(), kSettle);
    const Stereo s = renderStereo(stereo, kSettle);
    EXPECT_FLOAT_EQ(s.left.back(), 0.15f * kFx);
    EXPECT_FLOAT_EQ(s.right.back(), 0.5f * kFx);
    EXPECT_FLOAT_EQ(one.back(), 0.325f * kFx);
    // A move follows the source.
    MixCommand moved = command(Kind::Set, 1, 1.0f);
    moved.left = 1.0f;
    moved.right = 0.0f;
    stereo.apply(moved);
    const Stereo t = renderStereo(stereo, kSettle);
    EXPECT_FLOAT_EQ(t.left.back(), 0.5f * kFx);
    EXPECT_FLOAT_EQ(t.right.back(), 0.0f);
}

// The game's sources become commands: only what changed since the last frame.
TEST(AudioFeed, SaysWhatChangedOnTheSources) {
    testing_support::TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.6,
                                          "playOnAwake": true, "bus": "music"}]},
        {"name": "Ui", "components": [{"type": "AudioSource", "clip": "click"}]}]})");
    auto* music = env.find("Music")->getComponent<engine::AudioSource>();
    auto* ui = env.find("Ui")->getComponent<engine::AudioSource>();
    engine::AudioFeed feed;
    std::vector<MixCommand> out;
    engine::Listening listening;
    auto step = [&](float global = 1.0f) {
        out.clear();
        listening.master = global;
        feed.diff(engine::AudioSource::active(), listening, out);
        std::vector<Kind> kinds;
        for (const auto& c : out)
            kinds.push_back(c.kind);
        return kinds;
    };
    EXPECT_EQ(step(), (std::vector<Kind>{Kind::Master, Kind::Bus, Kind::Bus, Kind::Play}));
    EXPECT_EQ(out[3].source, music->id());
    EXPECT_TRUE(out[3].loop);
    EXPECT_EQ(out[3].bus, AudioBus::Music);
    EXPECT_FLOAT_EQ(out[3].volume, 0.6f);
    EXPECT_EQ(out[3].clip, engine::AudioClips::get("music").get());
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
    EXPECT_EQ(out[2].bus, AudioBus::Effects);
    EXPECT_TRUE(step(0.0f).empty()) << "one-shots are sent once";

    listening.buses[static_cast<size_t>(AudioBus::Effects)] = 0.0f;
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Bus}));
    EXPECT_EQ(out[0].bus, AudioBus::Effects);
    EXPECT_FLOAT_EQ(out[0].volume, 0.0f);

    // A placed source: its ears' shares come with its play and follow the listener.
    ui->spatialBlend = 1.0f;
    ui->minDistance = 1.0f;
    listening.pose = {true, {-4.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};  // the source 4 m to the right
    ui->playOneShot(engine::AudioClips::get("click"));
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Set, Kind::OneShot}));
    EXPECT_LT(out[1].left, out[1].right);
    EXPECT_NEAR(out[1].right, 0.25f, 1e-5f);
    listening.pose.right = {-1.0f, 0.0f, 0.0f};  // turned round
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Set}));
    EXPECT_GT(out[0].left, out[0].right);

    music->stop();
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Stop}));
    music->play();
    step(0.0f);
    env.find("Music")->setActive(false);  // gone from the list: silenced
    EXPECT_EQ(step(0.0f), (std::vector<Kind>{Kind::Stop}));
    EXPECT_EQ(out[0].source, music->id());
    EXPECT_EQ(feed.clipsKept(), 2u);
}
