#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/reflect.hpp"

namespace engine {

/// A heightmap made by the level tools, read from assets/terrain/NAME.heights:
/// "DVTH", the resolution (samples per side, uint32 little-endian), then resolution² uint16 heights
/// (0..65535 for 0..1 of the terrain's height), row after row along z.
struct TerrainHeightsFile {
    std::string name;
    int resolution = 0;
    std::shared_ptr<const std::vector<float>> heights;  ///< 0..1, rows along z
    bool empty() const { return !heights; }
};

/// An alphamap made by the level tools, read from assets/terrain/NAME.alpha:
/// "DVTA", width, height, layers (uint32 little-endian each), then width × height × layers uint8 weights
/// (0..255 for 0..1), row after row along z, the layers of a sample together.
struct TerrainAlphaFile {
    std::string name;
    int width = 0, height = 0, layers = 0;
    std::shared_ptr<const std::vector<float>> weights;
    bool empty() const { return !weights; }
};

/// Parse the files' bytes; false with `why` set when they are not what the header says.
bool parseTerrainHeights(const std::string& bytes, TerrainHeightsFile& out, std::string& why);
bool parseTerrainAlpha(const std::string& bytes, TerrainAlphaFile& out, std::string& why);

// In scene files both are written as a name: "level" reads assets/terrain/level.heights (or .alpha).
template <>
struct FieldCodec<TerrainHeightsFile> {
    static void read(const Json& j, TerrainHeightsFile& v, const LoadContext& c);
};
template <>
struct FieldCodec<TerrainAlphaFile> {
    static void read(const Json& j, TerrainAlphaFile& v, const LoadContext& c);
};

}  // namespace engine
