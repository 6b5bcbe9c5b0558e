// The sound device through SDL's "disk" driver, which writes the mixed samples to a file in real time:
// what the game plays comes out at its pitch and loudness, and the global volume silences it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sdl_audio_output.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/log.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TempDir;
using testing_support::TestEnv;

namespace {

/// Sets environment variables for the test's length.
class Env {
  public:
    Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value, 1);
        }
    }
    ~Env() {
        for (auto& [name, old] : saved_)
            old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Window {
    double rms;
    /// hertz, from the zero crossings
    double frequency;
};

/// The left channel of interleaved stereo floats, in windows of `frames`.
std::vector<Window> analyse(const std::filesystem::path& file, int rate, int frames) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> pcm;
    float pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
        pcm.push_back(pair[0]);
    std::vector<Window> out;
    for (size_t start = 0; start + static_cast<size_t>(frames) <= pcm.size(); start += static_cast<size_t>(frames)) {
        double sum = 0;
        int crossings = 0;
        for (size_t i = start; i < start + static_cast<size_t>(frames); ++i) {
            sum += static_cast<double>(pcm[i]) * pcm[i];
            if (i > start && (pcm[i - 1] < 0) != (pcm[i] < 0)) ++crossings;
        }
        out.push_back({std::sqrt(sum / frames), crossings * 0.5 * rate / frames});
    }
    return out;
}

}  // namespace

TEST(SoundDevice, PlaysTheSourcesAtTheirPitchAndVolumeAndTheGlobalVolumeSilencesThem) {
    TempDir dir;
    const std::filesystem::path raw = dir.path() / "mix.raw";
    Env env{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.c_str()}};
    TestEnv game;
    engine::AudioClips::define("test_tone", [] {
        engine::AudioClip c;
        c.sampleRate = 22050;
        engine::synth::addTone(c.samples, c.sampleRate, 0.0f, 1.0f, 441.0f, 0.5f);
        return c;
    });
    game.loadSceneJson(R"({"name": "t", "objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "clip": "test_tone", "loop": true, "volume": 0.8}]}]})");
    auto* src = game.find("Speaker")->getComponent<engine::AudioSource>();
    int rate = 0;
    {
        engine::SdlAudioOutput out;
        rate = out.sampleRate();
        EXPECT_NE(out.describe().find("sound: disk"), std::string::npos) << out.describe();
        auto hold = [&](int ms) {
            out.mix(engine::AudioSource::active(), 0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        engine::AudioListener::setVolume(1.0f);
        src->play();
        hold(300);
        src->pitch = 2.0f;
        hold(300);
        engine::AudioListener::setVolume(0.0f);
        hold(200);
        EXPECT_EQ(out.commandsDropped(), 0);
    }  // closing the device finishes the file
    engine::AudioListener::setVolume(1.0f);

    const auto windows = analyse(raw, rate, rate / 50);  // 20 ms each
    ASSERT_GT(windows.size(), 20u) << "the device wrote " << windows.size() << " windows";
    // In order: the tone at 441 Hz, then an octave up, then silence (before the tone, the device ran a
    // moment in silence too); each tone as loud as 0.5 × 0.8 of a sine on the effects bus. Windows across a
    // change are left out.
    std::string story;
    std::map<char, int> count;
    for (const Window& w : windows) {
        char c = '?';
        if (w.rms < 1e-4) c = 'S';
        else if (std::abs(w.frequency - 441.0) < 30) c = 'A';
        else if (std::abs(w.frequency - 882.0) < 30) c = 'B';
        if (c == 'A' || c == 'B') {
            EXPECT_NEAR(w.rms, 0.4 * engine::AudioMixer::kBusHeadroom[0] / std::sqrt(2.0), 0.02) << c;
        }
        if (c == '?') continue;
        ++count[c];
        if (story.empty() || story.back() != c) story += c;
    }
    if (!story.empty() && story.front() == 'S') story.erase(0, 1);
    EXPECT_EQ(story, "ABS");
    EXPECT_GE(count['A'], 8);
    EXPECT_GE(count['B'], 8);
}

// Through the device the mix is stereo: a source on the camera's right is louder on the right channel; and a
// bus switched off silences what plays on it.
TEST(SoundDevice, PlacesTheSourcesBetweenTheChannelsAndSwitchesTheBuses) {
    TempDir dir;
    const std::filesystem::path raw = dir.path() / "mix.raw";
    Env env{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.c_str()}};
    TestEnv game;
    engine::AudioClips::define("test_tone", [] {
        engine::AudioClip c;
        c.sampleRate = 22050;
        engine::synth::addTone(c.samples, c.sampleRate, 0.0f, 1.0f, 441.0f, 0.5f);
        return c;
    });
    game.loadSceneJson(R"({"name": "t", "objects": [
        {"name": "Eye", "components": [{"type": "Camera"}]},
        {"name": "Speaker", "position": [8, 0, 0], "components": [{"type": "AudioSource", "clip": "test_tone",
            "loop": true, "spatialBlend": 1.0, "minDistance": 8.0}]}]})");
    auto* src = game.find("Speaker")->getComponent<engine::AudioSource>();
    {
        engine::SdlAudioOutput out;
        auto hold = [&](int ms) {
            engine::AudioListener::setPose(engine::AudioSystem::activeCameraPose());
            out.mix(engine::AudioSource::active(), 0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        src->play();
        hold(300);
        engine::AudioListener::setBusVolume(engine::AudioBus::Effects, 0.0f);
        hold(200);
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::array<float, 2>> pcm;
    std::array<float, 2> frame{};
    while (in.read(reinterpret_cast<char*>(frame.data()), sizeof frame))
        pcm.push_back(frame);
    ASSERT_GT(pcm.size(), 9600u);
    double left = 0, right = 0, tail = 0;
    for (const auto& f : pcm) {
        left += static_cast<double>(f[0]) * f[0];
        right += static_cast<double>(f[1]) * f[1];
    }
    for (size_t i = pcm.size() - 2400; i < pcm.size(); ++i) tail += std::fabs(pcm[i][0]) + std::fabs(pcm[i][1]);
    EXPECT_GT(right, 4.0 * left) << "on the right";
    EXPECT_GT(left, 0.0) << "the left ear still hears it";
    EXPECT_EQ(tail, 0.0) << "the bus off: silence";
}

// Without a device the game plays on in silence, saying so once in the log.
TEST(SoundDevice, NoneToOpenMeansTheNullOutputAndOneLogLine) {
    Env env{{"SDL_AUDIODRIVER", "no_such_driver"}};
    engine::Log::take();
    auto out = engine::openSoundOutput();
    EXPECT_NE(dynamic_cast<engine::NullAudioOutput*>(out.get()), nullptr);
    const auto lines = engine::Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("playing without sound"), std::string::npos) << lines[0];
}
