/*
 * Works on one run of float samples that the caller owns: the add functions lengthen it with
 * silence and sum into it, so layers can overlap, and the others reshape what is already there.
 * Order matters: a filter or a further layer changes the peak, so normalize() has to come after
 * them to set the level.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::synth {
namespace {
constexpr float kTwoPi = 6.28318530718f;

float wave(Wave w, float phase) {  // phase in cycles
    const float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * p);
        // Starts at its peak: 1 at p = 0, down to -1 at 0.5, then back up.
        case Wave::Triangle: return 4.0f * std::fabs(p - 0.5f) - 1.0f;
        case Wave::Square: return p < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw: return 2.0f * p - 1.0f;
    }
    return 0.0f;
}

void grow(std::vector<float>& out, size_t end) {
    if (out.size() < end) out.resize(end, 0.0f);
}
}  // namespace

size_t sampleCount(float seconds, int sampleRate) {
    if (seconds <= 0.0f || sampleRate <= 0) return 0;
    return std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * static_cast<float>(sampleRate))));
}

void addTone(std::vector<float>& out, int rate, float start, float seconds, float f, float amp, Wave w) {
    addGlide(out, rate, start, seconds, f, f, amp, w);
}

void addGlide(std::vector<float>& out, int rate, float start, float seconds, float f0, float f1, float amp, Wave w) {
    const size_t s0 = sampleCount(start, rate), n = sampleCount(seconds, rate);
    grow(out, s0 + n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float k = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const float f = f0 + (f1 - f0) * k;
        out[s0 + i] += amp * wave(w, static_cast<float>(phase));
        // Summing the phase step by step lets the pitch move without a jump in the wave; 440 Hz at
        // a rate of 44000 adds 0.01 cycle per sample.
        phase += static_cast<double>(f) / rate;
    }
}

void addNoise(std::vector<float>& out, int rate, float start, float seconds, float amp, uint32_t seed) {
    const size_t s0 = sampleCount(start, rate), n = sampleCount(seconds, rate);
    grow(out, s0 + n);
    // A zero state would stay zero through the shifts and xors, so seed 0 gives the same noise as
    // seed 1.
    uint32_t x = seed ? seed : 1u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[s0 + i] += amp * (static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f);
    }
}

void envelope(std::vector<float>& out, int rate, float start, float seconds, float attack, float release) {
    const size_t s0 = sampleCount(start, rate), n = sampleCount(seconds, rate);
    // When attack and release outlast the span, hold is 0 and the release is cut short. For 1 s
    // with 0.1 s attack and 0.4 s release, hold is 0.5 s; the release starts at 0.6 s and is down
    // to exp(-2.5), about 0.08, at 0.8 s.
    const float hold = std::max(0.0f, seconds - attack - release);
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float g = 1.0f;
        if (attack > 0.0f && t < attack) g = t / attack;
        else if (t > attack + hold && release > 0.0f) g = std::exp(-5.0f * (t - attack - hold) / release);
        out[s0 + i] *= g;
    }
}

void lowPass(std::vector<float>& out, int rate, float cutoff) {
    if (out.empty() || rate <= 0 || cutoff <= 0.0f) return;
    const float rc = 1.0f / (kTwoPi * cutoff), dt = 1.0f / rate, a = dt / (rc + dt);
    // Starting from the first sample rather than 0 avoids a ramp at the start.
    float y = out[0];
    for (float& s : out) s = y += a * (s - y);
}

void highPass(std::vector<float>& out, int rate, float cutoff) {
    if (out.empty() || rate <= 0 || cutoff <= 0.0f) return;
    const float rc = 1.0f / (kTwoPi * cutoff), dt = 1.0f / rate, a = rc / (rc + dt);
    float y = 0.0f, x0 = 0.0f;
    for (float& s : out) {
        // A steady input adds nothing after its first sample, so its offset shrinks by the factor
        // a each step.
        y = a * (y + s - x0);
        x0 = s;
        s = y;
    }
}

void filterLoop(std::vector<float>& loop, void (*filter)(std::vector<float>&, int, float), int rate, float cutoff) {
    std::vector<float> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    filter(twice, rate, cutoff);
    loop.assign(twice.begin() + static_cast<std::ptrdiff_t>(loop.size()), twice.end());
}

void centre(std::vector<float>& out) {
    if (out.empty()) return;
    double sum = 0.0;
    for (float s : out) sum += s;
    const auto mean = static_cast<float>(sum / static_cast<double>(out.size()));
    for (float& s : out) s -= mean;
}

void normalize(std::vector<float>& out, float peak) {
    float m = 0.0f;
    for (float s : out) m = std::max(m, std::fabs(s));
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& s : out) s *= k;
}

void fadeEdges(std::vector<float>& out, int rate, float seconds) {
    // At most half the buffer, so the two ramps never overlap; with n = 4 the gains inward from
    // each edge are 0, 0.25, 0.5 and 0.75.
    const size_t n = std::min(sampleCount(seconds, rate), out.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
}

}  // namespace engine::synth
