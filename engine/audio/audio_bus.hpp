#pragma once
#include <cstdint>

#include "engine/data/reflect.hpp"

namespace engine {

/// Where a source's sound is mixed. Each bus has its own volume (a player's setting switches a bus off, and
/// every source on it falls silent, whatever it is) and its own headroom in the mix.
enum class AudioBus : std::uint8_t {
    /// everything heard in the world and the interface's sounds: engines, tools, blasts, doors, clicks,
    /// ambience
    Effects = 0,
    Music = 1,
};
inline constexpr int kAudioBusCount = 2;

/// "effects", "music"
const char* audioBusName(AudioBus bus);

/// In scene files a bus is named: "effects" or "music".
template <>
struct FieldCodec<AudioBus, void> {
    static void read(const Json& j, AudioBus& v, const LoadContext& c);
};

}  // namespace engine
