#include "game/ingame/sound_clips.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/synth.hpp"

namespace synth = engine::synth;
using engine::AudioClip;
using synth::Wave;

namespace {
constexpr int kRate = 22050;
/// hertz: below it every clip is high-passed, so none carries an offset (DC) or inaudible rumble into the mix
constexpr float kLowest = 20.0f;

AudioClip clipOf(std::vector<float> s) {
    AudioClip c;
    c.sampleRate = kRate;
    c.samples = std::move(s);
    return c;
}

// A short, bright tick: 25 ms of a high tone over a burst of noise.
AudioClip click() {
    std::vector<float> s;
    synth::addTone(s, kRate, 0.0f, 0.025f, 2400.0f, 0.6f);
    synth::addNoise(s, kRate, 0.0f, 0.008f, 0.3f, 7);
    synth::envelope(s, kRate, 0.0f, 0.025f, 0.001f, 0.02f);
    synth::highPass(s, kRate, kLowest);
    synth::normalize(s, 0.8f);
    return clipOf(std::move(s));
}

// The latch giving, then the hinge creaking upward as the door swings out.
AudioClip doorOpen() {
    std::vector<float> s;
    synth::addNoise(s, kRate, 0.0f, 0.04f, 0.5f, 11);
    synth::envelope(s, kRate, 0.0f, 0.04f, 0.002f, 0.03f);
    synth::addGlide(s, kRate, 0.05f, 0.45f, 320.0f, 520.0f, 0.25f, Wave::Saw);
    synth::envelope(s, kRate, 0.05f, 0.45f, 0.05f, 0.2f);
    synth::lowPass(s, kRate, 2500.0f);
    synth::highPass(s, kRate, kLowest);
    synth::normalize(s, 0.7f);
    return clipOf(std::move(s));
}

// A low thump of the door against the frame and the latch snapping shut.
AudioClip doorClose() {
    std::vector<float> s;
    synth::addGlide(s, kRate, 0.0f, 0.25f, 110.0f, 55.0f, 0.8f);
    synth::addNoise(s, kRate, 0.0f, 0.06f, 0.4f, 23);
    synth::envelope(s, kRate, 0.0f, 0.25f, 0.002f, 0.2f);
    synth::addNoise(s, kRate, 0.12f, 0.03f, 0.3f, 29);
    synth::envelope(s, kRate, 0.12f, 0.03f, 0.001f, 0.02f);
    synth::lowPass(s, kRate, 1800.0f);
    synth::highPass(s, kRate, kLowest);
    synth::normalize(s, 0.8f);
    return clipOf(std::move(s));
}

// Eight bars at 120 beats a minute (16 s): a bass line on the beat and a chord pad per bar, A minor,
// F, C, G twice over. It loops: both ends fade to silence over a few milliseconds.
AudioClip music() {
    constexpr float beat = 0.5f;
    const std::array<std::array<float, 3>, 4> chords = {{
        {220.00f, 261.63f, 329.63f},  // A minor
        {174.61f, 220.00f, 261.63f},  // F
        {130.81f, 164.81f, 196.00f},  // C
        {196.00f, 246.94f, 293.66f},  // G
    }};
    std::vector<float> s;
    for (int bar = 0; bar < 8; ++bar) {
        const auto& chord = chords[static_cast<size_t>(bar % 4)];
        const float t0 = bar * 4 * beat;
        for (float f : chord) synth::addTone(s, kRate, t0, 4 * beat, f, 0.12f, Wave::Triangle);
        synth::envelope(s, kRate, t0, 4 * beat, 0.08f, 0.5f);
        for (int b = 0; b < 4; ++b) {
            std::vector<float> note;
            const float bass = chord[0] / 2.0f * (b == 2 ? 1.5f : 1.0f);
            synth::addTone(note, kRate, 0.0f, beat, bass, 0.35f, Wave::Square);
            synth::envelope(note, kRate, 0.0f, beat, 0.005f, 0.35f);
            const size_t at = synth::sampleCount(t0 + b * beat, kRate);
            if (s.size() < at + note.size()) s.resize(at + note.size(), 0.0f);
            for (size_t i = 0; i < note.size(); ++i) s[at + i] += note[i];
        }
    }
    synth::lowPass(s, kRate, 3000.0f);
    synth::filterLoop(s, synth::highPass, kRate, kLowest);
    synth::centre(s);
    synth::normalize(s, 0.7f);
    synth::fadeEdges(s, kRate, 0.005f);
    return clipOf(std::move(s));
}

// Wind and distant machinery at the site: low-passed noise with a slow swell, four seconds, looping.
AudioClip siteAmbience() {
    std::vector<float> s;
    synth::addNoise(s, kRate, 0.0f, 4.0f, 0.5f, 41);
    synth::lowPass(s, kRate, 400.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[i] *= 0.7f + 0.3f * std::sin(6.2831853f * t / 4.0f);
    }
    synth::filterLoop(s, synth::highPass, kRate, kLowest);
    synth::centre(s);
    synth::normalize(s, 0.5f);
    synth::fadeEdges(s, kRate, 0.01f);
    return clipOf(std::move(s));
}
// An engine running at idle, one second that loops seamlessly: `firing` combustion knocks a second (a whole
// number, so the last knock ends where the first begins), each a decaying low tone over a burst of noise,
// then low-passed; playing it faster (the source's pitch) is the engine revving up.
AudioClip engineLoop(int firing, float tone, float cutoff, std::uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(kRate), 0.0f);
    const size_t period = static_cast<size_t>(kRate / firing);
    std::vector<float> knock;
    synth::addTone(knock, kRate, 0.0f, 0.8f / static_cast<float>(firing), tone, 0.8f, Wave::Saw);
    synth::addNoise(knock, kRate, 0.0f, 0.3f / static_cast<float>(firing), 0.35f, seed);
    synth::envelope(knock, kRate, 0.0f, 0.8f / static_cast<float>(firing), 0.002f, 0.6f / static_cast<float>(firing));
    for (int k = 0; k < firing; ++k) {
        // Every other knock a little softer, as the cylinders are not all alike.
        const float gain = k % 2 ? 0.8f : 1.0f;
        for (size_t i = 0; i < knock.size() && i < period; ++i) s[static_cast<size_t>(k) * period + i] += knock[i] * gain;
    }
    // Filtered as the loop plays, so it stays seamless at its seam too. A saw's knocks that decay leave
    // the wave mostly on one side: the high-pass and the centring take that offset out, so the engine
    // averages zero (an offset in the mix shifts the whole mix, and every start and stop of it clicks).
    synth::filterLoop(s, synth::lowPass, kRate, cutoff);
    synth::filterLoop(s, synth::highPass, kRate, kLowest);
    synth::centre(s);
    synth::normalize(s, 0.6f);
    return clipOf(std::move(s));
}

// The work vehicles' big diesels, and the engineer's car's smaller, busier engine.
AudioClip engineDiesel() { return engineLoop(24, 55.0f, 700.0f, 53); }
AudioClip enginePetrol() { return engineLoop(45, 110.0f, 1600.0f, 59); }

// A charge going off: a sharp crack, a deep boom falling in pitch, and rubble rumbling down for seconds.
AudioClip blast() {
    std::vector<float> s;
    synth::addNoise(s, kRate, 0.0f, 0.08f, 1.0f, 53);
    synth::envelope(s, kRate, 0.0f, 0.08f, 0.001f, 0.07f);
    synth::addGlide(s, kRate, 0.0f, 1.6f, 70.0f, 28.0f, 1.0f);
    synth::envelope(s, kRate, 0.0f, 1.6f, 0.005f, 1.5f);
    std::vector<float> rumble;
    synth::addNoise(rumble, kRate, 0.0f, 3.2f, 0.6f, 59);
    synth::lowPass(rumble, kRate, 300.0f);
    synth::envelope(rumble, kRate, 0.0f, 3.2f, 0.05f, 3.0f);
    if (s.size() < rumble.size()) s.resize(rumble.size(), 0.0f);
    for (size_t i = 0; i < rumble.size(); ++i) s[i] += rumble[i];
    synth::lowPass(s, kRate, 2200.0f);
    synth::highPass(s, kRate, kLowest);
    synth::normalize(s, 0.95f);
    synth::fadeEdges(s, kRate, 0.005f);
    return clipOf(std::move(s));
}

// The drill running: the motor's low drone, the cutters' rattle (a fast pulse of grinding noise) and a
// gear whine, two seconds that loop. The source plays it slower and softer while idling (pitch and volume
// 0.5) than while it bites stone (1).
AudioClip drill() {
    constexpr float length = 2.0f;
    std::vector<float> s;
    synth::addTone(s, kRate, 0.0f, length, 62.0f, 0.55f, Wave::Saw);
    synth::addTone(s, kRate, 0.0f, length, 124.0f, 0.25f, Wave::Square);
    std::vector<float> grind;
    synth::addNoise(grind, kRate, 0.0f, length, 0.8f, 67);
    synth::lowPass(grind, kRate, 1400.0f);
    for (size_t i = 0; i < grind.size(); ++i) {
        // Twelve cutter strikes a second (24 in the loop, so it joins up).
        const float t = static_cast<float>(i) / kRate;
        const float strike = 0.5f + 0.5f * std::cos(6.2831853f * 12.0f * t);
        grind[i] *= 0.35f + 0.65f * strike * strike;
    }
    if (s.size() < grind.size()) s.resize(grind.size(), 0.0f);
    for (size_t i = 0; i < grind.size(); ++i) s[i] += grind[i];
    synth::addTone(s, kRate, 0.0f, length, 880.0f, 0.06f, Wave::Triangle);
    synth::lowPass(s, kRate, 3200.0f);
    synth::filterLoop(s, synth::highPass, kRate, kLowest);
    synth::centre(s);
    synth::normalize(s, 0.8f);
    synth::fadeEdges(s, kRate, 0.004f);
    return clipOf(std::move(s));
}

// A task place passed: two bright notes rising a fifth, the second held a little longer.
AudioClip pointPassed() {
    std::vector<float> s;
    synth::addTone(s, kRate, 0.0f, 0.12f, 880.0f, 0.5f, Wave::Triangle);
    synth::envelope(s, kRate, 0.0f, 0.12f, 0.004f, 0.08f);
    synth::addTone(s, kRate, 0.1f, 0.3f, 1318.5f, 0.5f, Wave::Triangle);
    synth::envelope(s, kRate, 0.1f, 0.3f, 0.004f, 0.25f);
    synth::normalize(s, 0.7f);
    synth::fadeEdges(s, kRate, 0.003f);
    return clipOf(std::move(s));
}
}  // namespace

void defineSoundClips() {
    engine::AudioClips::define("engine_diesel", engineDiesel);
    engine::AudioClips::define("engine_petrol", enginePetrol);
    engine::AudioClips::define("click", click);
    engine::AudioClips::define("door_open", doorOpen);
    engine::AudioClips::define("door_close", doorClose);
    engine::AudioClips::define("music", music);
    engine::AudioClips::define("site_ambience", siteAmbience);
    engine::AudioClips::define("blast", blast);
    engine::AudioClips::define("drill", drill);
    engine::AudioClips::define("point_passed", pointPassed);
}
