/*
 * Builds small heights and alphamap files in memory, writes them to an assets folder and has
 * scenes load a terrain from them. One test loads a good pair through the engine and compares
 * sizes, heights and layer weights with the arrays the files were made from. The parameterised
 * test feeds in one bad map or map name per case and checks the scene file, object path, field and
 * message text of the SceneError. Both rely on TerrainAssets, which makes its folder the current
 * SceneFiles while it lives, so it has to exist before the scene is built.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>

#include "engine/core/scene.hpp"
#include "engine/data/scene_error.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/terrain/terrain.hpp"
#include "tests/support/test_env.hpp"

using engine::SceneError;
using testing_support::TempDir;
using testing_support::TestEnv;

namespace {

// Appends v low byte first whatever the host's byte order: 70000 (0x11170) becomes 70 11 01 00.
void putU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xff);
}

/// A heights file: the header, then `samples` 16-bit heights (a resolution² of them when well made).
std::string heightsFile(const char* magic, std::uint32_t resolution,
                        const std::vector<std::uint16_t>& samples) {
    // Takes exactly four characters, so magic must point at four or more, and no terminator
    // reaches the file.
    std::string b(magic, 4);
    putU32(b, resolution);
    // Low byte first here too: 6553 (0x1999) is stored as 99 19. The comma makes both appends one
    // statement, so both belong to the loop.
    for (std::uint16_t s : samples)
        b += static_cast<char>(s & 0xff), b += static_cast<char>(s >> 8);
    return b;
}

// An alphamap file: a 16-byte header of magic, width, height and layer count, then one byte per
// weight. Nothing ties the number of weights to w * h * layers, so a case can build a file whose
// header disagrees with its length.
std::string alphaFile(const char* magic, std::uint32_t w, std::uint32_t h, std::uint32_t layers,
                      const std::vector<std::uint8_t>& weights) {
    std::string b(magic, 4);
    putU32(b, w);
    putU32(b, h);
    putU32(b, layers);
    for (std::uint8_t x : weights)
        b += static_cast<char>(x);
    return b;
}

// 3 × 3 heights, each sample different so that a swap of rows and columns shows.
const std::vector<std::uint16_t> kHeights = {0, 6553, 13107, 19660, 26214, 32767, 39321, 45874, 65535};
// 2 × 2 samples of 3 layers.
const std::vector<std::uint8_t> kWeights = {255, 0, 0, 0, 255, 0, 0, 0, 255, 51, 102, 102};

/// An assets folder of its own holding terrain/ files, used as the game's while the test runs.
struct TerrainAssets {
    // Must stay ahead of files, which is constructed from its path.
    TempDir dir;
    engine::SceneFiles files{dir.path()};
    // Read while the members are initialised, before the constructor body installs files, so it
    // holds the earlier value for the destructor to put back.
    engine::SceneFiles* before = engine::SceneFiles::current();
    TerrainAssets() {
        std::filesystem::create_directories(dir.path() / "terrain");
        engine::SceneFiles::use(&files);
    }
    // The body runs before the members are destroyed, so the current pointer leaves files while
    // files still exists.
    ~TerrainAssets() { engine::SceneFiles::use(before); }
    void write(const std::string& relative, const std::string& bytes) {
        // Needed for a path such as terrain/sub/m.alpha, whose folder the constructor does not
        // make.
        std::filesystem::create_directories((dir.path() / relative).parent_path());
        // The unnamed stream is closed at the end of this statement, so a scene built next reads
        // the whole file. Binary mode keeps bytes that look like line ends unchanged.
        std::ofstream(dir.path() / relative, std::ios::binary) << bytes;
    }
    /// A scene whose object "World/Ground" has a terrain reading these maps.
    static engine::Json scene(const engine::Json& heightmap, const engine::Json& alphamap) {
        // The resolutions 65 and 8 differ from the 3 and 2 in the good files, so the test can tell
        // which source was used.
        engine::Json terrain = {{"type", "Terrain"},
                                {"size", {20, 50, 20}},
                                {"heightmapResolution", 65},
                                {"alphamapResolution", 8}};
        // A null argument leaves the key out altogether, so a case can test one map without the
        // other.
        if (!heightmap.is_null()) terrain["heightmap"] = heightmap;
        if (!alphamap.is_null()) terrain["alphamap"] = alphamap;
        return {{"objects",
                 {{{"name", "World"},
                   {"children",
                    {{{"name", "Ground"}, {"components", {terrain, {{"type", "TerrainCollider"}}}}}}}}}}};
    }
};

}  // namespace

TEST(TerrainMaps, AHeightmapAndAlphamapFromTheLevelToolsBecomeTheTerrain) {
    TestEnv env;
    TerrainAssets assets;
    assets.write("terrain/site.heights", heightsFile("DVTH", 3, kHeights));
    assets.write("terrain/site.alpha", alphaFile("DVTA", 2, 2, 3, kWeights));
    const engine::Json doc = TerrainAssets::scene("site", "site");
    // The builder holds assets and doc by reference, so both must live until loadSceneNow has run
    // it.
    env.engine().setSceneBuilder(
        [&](engine::Scene& s, int) { assets.files.buildJson(s, doc, "scenes/site.json"); }, 1);
    env.engine().loadSceneNow(0);

    engine::Terrain* t = env.find("World/Ground")->getComponent<engine::Terrain>();
    const auto& d = *t->terrainData();
    // The files' sizes win over the designer's settings.
    ASSERT_EQ(d.resolution(), 3);
    // The sizes are asserted, not just expected, because the loops below index the terrain by
    // them.
    ASSERT_EQ(d.alphamapWidth(), 2);
    ASSERT_EQ(d.alphamapHeight(), 2);
    ASSERT_EQ(d.alphamapLayers(), 3);
    // Rows along z of samples along x.
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(d.height(x, z), kHeights[z * 3 + x] / 65535.0f, 1e-6f) << x << "," << z;
    // The terrain is 20 x 50 x 20, so this is the far corner: the last sample, 65535, gives the
    // full height of 50.
    EXPECT_NEAR(t->sampleHeight({20, 0, 20}), 50.0f, 1e-3f);
    // Three samples across 20 units lie 10 apart, so x = 10 falls exactly on sample 1 and no
    // blending enters the result.
    EXPECT_NEAR(t->sampleHeight({10, 0, 0}), 50.0f * 6553 / 65535.0f, 1e-3f);
    // The layer index runs fastest: x = 1, z = 1, k = 2 reads weight (1 * 2 + 1) * 3 + 2 = 11,
    // which is 102, or 0.4.
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d.alpha(x, z, k), kWeights[(z * 2 + x) * 3 + k] / 255.0f, 1e-6f)
                    << x << "," << z << "," << k;
}

struct BadMap {
    const char* what;
    const char* file;  // written under the assets folder; null: nothing written
    std::string bytes;
    engine::Json heightmap;  // what the scene gives; null: not given
    engine::Json alphamap;
    const char* field;
    const char* problem;  // part of the message
};

class BadTerrainMap : public ::testing::TestWithParam<BadMap> {};

TEST_P(BadTerrainMap, IsRefusedNamingTheFileTheObjectAndTheField) {
    TestEnv env;
    TerrainAssets assets;
    const BadMap& b = GetParam();
    if (b.file) assets.write(b.file, b.bytes);
    engine::Scene scene("bad", 0);
    try {
        assets.files.buildJson(scene, TerrainAssets::scene(b.heightmap, b.alphamap), "scenes/bad.json");
        // Reached only if no error was thrown. FAIL records the failure and returns from the test.
        FAIL() << "accepted " << b.what;
    } catch (const SceneError& e) {
        // The error's file is the scene that asked for the map; the map's own path is looked for
        // in the message.
        EXPECT_EQ(e.file(), "scenes/bad.json");
        EXPECT_EQ(e.objectPath(), "World/Ground");
        EXPECT_EQ(e.field(), b.field);
        EXPECT_NE(std::string(e.what()).find(b.problem), std::string::npos) << e.what();
    }
}

// Four samples are right for resolution 2 and five short of what resolution 3 needs.
const std::vector<std::uint16_t> k2x2 = {0, 1, 2, 3};

// Expected sizes come from the header plus the data: 8 + 3 * 3 * 2 = 26 bytes for heights, 16 + 2
// * 2 * 2 = 24 for weights. The 70000 case also has the wrong length, yet its message must be
// about the resolution, so the range has to be checked before the length.
INSTANTIATE_TEST_SUITE_P(
    EachKind, BadTerrainMap,
    ::testing::Values(
        BadMap{"a heights file with the wrong magic", "terrain/m.heights", heightsFile("DVTA", 2, k2x2), "m",
               nullptr, "Terrain.heightmap", "terrain/m.heights: not a heights file"},
        BadMap{"a heights file cut short", "terrain/m.heights", heightsFile("DVTH", 3, k2x2), "m", nullptr,
               "Terrain.heightmap", "terrain/m.heights: holds 16 bytes, a 3² map needs 26"},
        BadMap{"a heights file with bytes over", "terrain/m.heights", heightsFile("DVTH", 2, {0, 1, 2, 3, 4}),
               "m", nullptr, "Terrain.heightmap", "terrain/m.heights: holds 18 bytes"},
        BadMap{"a heights file whose header claims a huge map", "terrain/m.heights",
               heightsFile("DVTH", 70000, k2x2), "m", nullptr, "Terrain.heightmap",
               "terrain/m.heights: resolution 70000 is outside"},
        BadMap{"a heights file shorter than its header", "terrain/m.heights", "DVTH", "m", nullptr,
               "Terrain.heightmap", "terrain/m.heights: not a heights file"},
        BadMap{"an alphamap with the wrong magic", "terrain/m.alpha", alphaFile("DVTH", 1, 1, 1, {9}),
               nullptr, "m", "Terrain.alphamap", "terrain/m.alpha: not an alphamap file"},
        BadMap{"an alphamap cut short", "terrain/m.alpha", alphaFile("DVTA", 2, 2, 2, {1, 2, 3}), nullptr,
               "m", "Terrain.alphamap", "terrain/m.alpha: holds 19 bytes, its header needs 24"},
        BadMap{"an alphamap with no layers", "terrain/m.alpha", alphaFile("DVTA", 2, 2, 0, {}), nullptr, "m",
               "Terrain.alphamap", "terrain/m.alpha: size 2 x 2 x 0 layers is out of range"},
        // Good files outside terrain/: only the name keeps them from being read.
        BadMap{"a name that climbs out of the folder", "m.heights", heightsFile("DVTH", 2, k2x2), "../m",
               nullptr, "Terrain.heightmap", "'../m' is not a terrain map name"},
        BadMap{"a name with a folder in it", "terrain/sub/m.alpha", alphaFile("DVTA", 1, 1, 1, {9}), nullptr,
               "sub/m", "Terrain.alphamap", "'sub/m' is not a terrain map name"},
        BadMap{"a missing heights file", nullptr, "", "gone", nullptr, "Terrain.heightmap",
               "cannot read terrain/gone.heights"},
        BadMap{"a missing alphamap", nullptr, "", nullptr, "gone", "Terrain.alphamap",
               "cannot read terrain/gone.alpha"},
        BadMap{"a name that is not text", nullptr, "", 7, nullptr, "Terrain.heightmap",
               "expected a terrain map name"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so two
        // descriptions must not differ in punctuation alone. The cast matters because isalnum is
        // undefined for negative char values.
        std::string n;
        for (const char* p = info.param.what; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });
