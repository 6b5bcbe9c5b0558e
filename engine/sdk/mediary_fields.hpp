#pragma once
#include "engine/data/reflect.hpp"
#include "engine/sdk/mediary.hpp"

// How scene files write the ad network's values: positions and error codes by name ("BottomCenter",
// "NoNetwork") or by number, consent states by number (0 unknown, 1 applies, 2 does not apply).
namespace engine {
template <>
struct FieldCodec<sdk::AdPosition> {
    static void read(const Json& j, sdk::AdPosition& v, const LoadContext& c);
};
template <>
struct FieldCodec<sdk::MediaryErrorCode> {
    static void read(const Json& j, sdk::MediaryErrorCode& v, const LoadContext& c);
};
template <>
struct FieldCodec<sdk::ConsentDialogState> {
    static void read(const Json& j, sdk::ConsentDialogState& v, const LoadContext& c);
};
}  // namespace engine
