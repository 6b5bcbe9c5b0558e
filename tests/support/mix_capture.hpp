#pragma once
// The mix of an in-process run, as a sound device would have played it: what the tests of the sound look at.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_system.hpp"

namespace testing_support {

/// Makes the running audio system mix in step with the frames, into memory, from the next frame on.
inline engine::MemoryAudioOutput& captureMix() {
    auto out = std::make_unique<engine::MemoryAudioOutput>(48000, 2);
    engine::MemoryAudioOutput& kept = *out;
    engine::AudioSystem::current()->useOutput(std::move(out));
    return kept;
}

/// Figures of interleaved stereo samples.
struct MixStats {
    float peak = 0.0f;
    /// samples at or past full scale
    int clipped = 0;
    /// the largest change from one sample to the next, on either channel
    float step = 0.0f;
    std::array<double, 2> mean{}, rms{};
    size_t frames = 0;
};

inline MixStats statsOf(const std::vector<float>& pcm, size_t firstFrame = 0) {
    MixStats s;
    const size_t frames = pcm.size() / 2;
    if (firstFrame >= frames) return s;
    s.frames = frames - firstFrame;
    for (size_t f = firstFrame; f < frames; ++f)
        for (size_t ch = 0; ch < 2; ++ch) {
            const float x = pcm[f * 2 + ch];
            s.peak = std::max(s.peak, std::fabs(x));
            s.clipped += std::fabs(x) >= 1.0f;
            if (f > firstFrame) s.step = std::max(s.step, std::fabs(x - pcm[(f - 1) * 2 + ch]));
            s.mean[ch] += x;
            s.rms[ch] += static_cast<double>(x) * x;
        }
    for (size_t ch = 0; ch < 2; ++ch) {
        s.mean[ch] /= static_cast<double>(s.frames);
        s.rms[ch] = std::sqrt(s.rms[ch] / static_cast<double>(s.frames));
    }
    return s;
}

}  // namespace testing_support
