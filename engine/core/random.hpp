#pragma once
#include <cstdint>

namespace engine {

/// The game's random numbers: one sequence from a fixed seed, so that the same inputs play the same game
/// (replays, tests). Game code draws from here, never from the machine (std::rand, std::random_device or
/// a generator seeded from the clock), which would make every run differ.
class Random {
  public:
    /// Starts the sequence again from a seed (each engine starts it from kDefaultSeed).
    static void setSeed(std::uint32_t seed);
    /// 0 (inclusive) to 1 (exclusive).
    static float value();
    /// min (inclusive) to max (exclusive); min when max <= min.
    static float range(float min, float max);
    /// min (inclusive) to max (exclusive); min when max <= min.
    static int range(int min, int max);

    static constexpr std::uint32_t kDefaultSeed = 20240601u;
};

}  // namespace engine
