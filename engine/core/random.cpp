#include "engine/core/random.hpp"

namespace engine {
namespace {
// A 64-bit state stepped by splitmix64: small, fast, and the same on every machine.
std::uint64_t g_state = Random::kDefaultSeed;

std::uint64_t next() {
    std::uint64_t z = (g_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(std::uint32_t seed) { g_state = seed; }

float Random::value() {
    // The top 24 bits: every float in [0, 1) that a 24-bit mantissa holds evenly, never 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    const float v = min + (max - min) * value();
    return v < max ? v : min;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

}  // namespace engine
