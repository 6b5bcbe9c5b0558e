/*
 * Loads terrain height and alpha maps named in scene JSON. The codecs' read() takes the name,
 * readAsset() validates it and reads the whole file from the assets folder, and a parser checks
 * the header and exact length before unpacking the samples to floats in 0..1. The parsers report a
 * problem through their return value and a reason, which read() turns into a load failure naming
 * the file.
 */
#include "engine/terrain/terrain_maps.hpp"

#include <cctype>
#include <cstring>
#include <fstream>

#include "engine/data/scene_files.hpp"

namespace engine {
namespace {
// Matches kMaxResolution in terrain.cpp. If only this one were raised, Terrain::build() would
// replace a larger map's resolution with 513 and the number of heights would no longer fit.
constexpr int kMaxSide = 4097;
constexpr int kMaxLayers = 16;

// Assembles the value lowest byte first whatever the machine's byte order: bytes 01 02 00 00 give
// 513. The caller makes sure that four bytes exist at the offset.
std::uint32_t readU32(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

/// Names stay inside the assets folder: letters, digits, '_' and '-' only.
bool safeName(const std::string& n) {
    // Since dots and slashes are refused as well, a name cannot climb out of the terrain folder or
    // bring its own extension.
    if (n.empty() || n.size() > 64) return false;
    for (char ch : n)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')) return false;
    return true;
}

// The steps count on c.fail() not returning: files is dereferenced right after its null test. The
// name is stored in the caller's field first, so later messages can quote it.
std::string readAsset(const Json& j, std::string& name, const char* ext, const LoadContext& c) {
    if (!j.is_string()) failExpected(c, "a terrain map name", j);
    name = j.get<std::string>();
    if (!safeName(name)) c.fail("'" + name + "' is not a terrain map name (letters, digits, '_' and '-')");
    SceneFiles* files = SceneFiles::current();
    if (!files) c.fail("no assets folder to read terrain/" + name + ext + " from");
    const auto path = files->assetsDir() / "terrain" / (name + ext);
    // Opening at the end lets tellg() give the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) c.fail("cannot read terrain/" + name + ext);
    // Read whole at its size: the maps are megabytes.
    const std::streamoff size = in.tellg();
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    if (size < 0 || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        c.fail("cannot read terrain/" + name + ext);
    return bytes;
}
}  // namespace

// Layout: 4 tag bytes, a 32-bit resolution, then 16-bit samples row after row. out is written only
// after every check has passed.
bool parseTerrainHeights(const std::string& b, TerrainHeightsFile& out, std::string& why) {
    if (b.size() < 8 || std::memcmp(b.data(), "DVTH", 4) != 0) {
        why = "not a heights file (no DVTH header)";
        return false;
    }
    const std::uint32_t res = readU32(b, 4);
    if (res < 2 || res > kMaxSide) {
        why = "resolution " + std::to_string(res) + " is outside 2.." + std::to_string(kMaxSide);
        return false;
    }
    const size_t n = static_cast<size_t>(res) * res;
    // The length must match exactly, so the loop below cannot run past the end: a resolution of
    // 513 needs 8 + 2 * 263169 = 526346 bytes.
    if (b.size() != 8 + 2 * n) {
        why = "holds " + std::to_string(b.size()) + " bytes, a " + std::to_string(res) + "² map needs " +
              std::to_string(8 + 2 * n);
        return false;
    }
    auto h = std::make_shared<std::vector<float>>(n);
    for (size_t i = 0; i < n; ++i) {
        // Low byte first; going through unsigned char keeps bytes above 127 from turning negative.
        // FF FF becomes 1.0.
        const unsigned lo = static_cast<unsigned char>(b[8 + 2 * i]), hi = static_cast<unsigned char>(b[9 + 2 * i]);
        (*h)[i] = static_cast<float>(lo | (hi << 8)) / 65535.0f;
    }
    out.resolution = static_cast<int>(res);
    out.heights = std::move(h);
    return true;
}

bool parseTerrainAlpha(const std::string& b, TerrainAlphaFile& out, std::string& why) {
    if (b.size() < 16 || std::memcmp(b.data(), "DVTA", 4) != 0) {
        why = "not an alphamap file (no DVTA header)";
        return false;
    }
    const std::uint32_t w = readU32(b, 4), h = readU32(b, 8), layers = readU32(b, 12);
    // Bounding each factor first keeps the product below from overflowing: at most 4097 * 4097 *
    // 16.
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide || layers < 1 || layers > kMaxLayers) {
        why = "size " + std::to_string(w) + " x " + std::to_string(h) + " x " + std::to_string(layers) +
              " layers is out of range";
        return false;
    }
    const size_t n = static_cast<size_t>(w) * h * layers;
    if (b.size() != 16 + n) {
        why = "holds " + std::to_string(b.size()) + " bytes, its header needs " + std::to_string(16 + n);
        return false;
    }
    // A table of the 256 possible weights saves a division per sample; byte 51 becomes 0.2.
    float unit[256];
    for (int v = 0; v < 256; ++v) unit[v] = static_cast<float>(v) / 255.0f;
    auto weights = std::make_shared<std::vector<float>>(n);
    const auto* from = reinterpret_cast<const unsigned char*>(b.data() + 16);
    float* to = weights->data();
    for (size_t i = 0; i < n; ++i) to[i] = unit[from[i]];
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.layers = static_cast<int>(layers);
    out.weights = std::move(weights);
    return true;
}

void FieldCodec<TerrainHeightsFile>::read(const Json& j, TerrainHeightsFile& v, const LoadContext& c) {
    // A null resets the field to its default without opening a file.
    if (j.is_null()) {
        v = {};
        return;
    }
    std::string why;
    const std::string bytes = readAsset(j, v.name, ".heights", c);
    if (!parseTerrainHeights(bytes, v, why)) c.fail("terrain/" + v.name + ".heights: " + why);
}

void FieldCodec<TerrainAlphaFile>::read(const Json& j, TerrainAlphaFile& v, const LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    std::string why;
    const std::string bytes = readAsset(j, v.name, ".alpha", c);
    if (!parseTerrainAlpha(bytes, v, why)) c.fail("terrain/" + v.name + ".alpha: " + why);
}

}  // namespace engine
