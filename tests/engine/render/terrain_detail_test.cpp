#include "engine/render/terrain_detail.hpp"

#include <gtest/gtest.h>

#include <cmath>

using engine::TerrainDetail;
using engine::TerrainLayer;

namespace {
TerrainLayer layer(const char* texture, float tile, engine::Color c = engine::Color::white()) {
    TerrainLayer l;
    l.texture = texture;
    l.tileSize = tile;
    l.color = c;
    return l;
}
double channelMean(const engine::RgbaImage& p, int k) {
    double s = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) s += p.at(x, y)[k];
    return s / (static_cast<double>(p.width) * p.height);
}
const std::array<glm::vec3, 4> kFallback = {glm::vec3(0.6f), glm::vec3(0.4f), glm::vec3(0.5f), glm::vec3(0.3f)};
}  // namespace

// The four layers in one picture: each channel is its texture's brightness about 128, repeated a whole
// number of times across the widest layer's tile (so the ground tiles without a seam), and each layer's
// colour carries its texture's mean colour.
TEST(TerrainDetail, PacksEachLayerIntoItsChannelRepeatedToItsOwnTileSize) {
    const std::vector<TerrainLayer> layers = {layer("ground", 6.0f), layer("dirt", 3.0f), layer("gravel", 1.6f),
                                              layer("grass", 4.0f, engine::Color{1.0f, 0.5f, 1.0f, 1.0f})};
    const TerrainDetail d = TerrainDetail::make(layers, kFallback);
    EXPECT_FLOAT_EQ(d.tileSize, 6.0f);
    EXPECT_EQ(d.repeats, (std::array<int, 4>{1, 2, 4, 2}));  // 6 m over 6, 3, 1.6 (4 x 1.5) and 4 (2 x 3)
    const engine::RgbaImage& p = d.picture;
    ASSERT_EQ(p.width, 512);  // the gravel's 128 pixels four times: its own resolution
    ASSERT_EQ(p.height, 512);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(channelMean(p, k), 128.0, 3.0);
        // A pattern, not flat; and one period of its layer further on, the same again.
        int varied = 0, repeatedOff = 0;
        const int period = p.width / d.repeats[k];
        for (int y = 0; y < p.height; y += 7)
            for (int x = 0; x < p.width; x += 5) {
                varied += std::abs(p.at(x, y)[k] - 128) > 5;
                repeatedOff += std::abs(p.at(x, y)[k] - p.at((x + period) % p.width, y)[k]) > 2;
            }
        EXPECT_GT(varied, 100);
        EXPECT_EQ(repeatedOff, 0);
        // No seam where the picture wraps: the step from the last column to the first is an ordinary one.
        double wrap = 0, inside = 0;
        for (int y = 0; y < p.height; ++y) {
            wrap += std::abs(p.at(p.width - 1, y)[k] - p.at(0, y)[k]);
            inside += std::abs(p.at(p.width / 2, y)[k] - p.at(p.width / 2 + 1, y)[k]);
        }
        EXPECT_LT(wrap, inside * 2.0 + p.height * 2.0);
    }
    // Grass keeps its green on average; its tint halves the green.
    const auto grass = engine::ProceduralTextures::get("grass");
    double g = 0, r = 0;
    for (int y = 0; y < grass->height; ++y)
        for (int x = 0; x < grass->width; ++x) r += grass->at(x, y)[0], g += grass->at(x, y)[1];
    const double n = 255.0 * grass->width * grass->height;
    EXPECT_NEAR(d.colors[3].r, r / n, 1e-3);
    EXPECT_NEAR(d.colors[3].g, 0.5 * g / n, 1e-3);
}

TEST(TerrainDetail, LayersWithoutATextureOrNotGivenAreFlatInTheirColour) {
    const TerrainDetail d = TerrainDetail::make({layer("", 5.0f, engine::Color{0.2f, 0.3f, 0.4f, 1.0f}),
                                                 layer("no such texture", 2.0f)},
                                                kFallback);
    EXPECT_FLOAT_EQ(d.tileSize, 5.0f);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(channelMean(d.picture, k), 128.0);
    }
    EXPECT_EQ(d.colors[0], glm::vec3(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(d.colors[1], glm::vec3(1.0f));
    EXPECT_EQ(d.colors[2], kFallback[2]);
    EXPECT_EQ(d.colors[3], kFallback[3]);
    EXPECT_NE(TerrainDetail::signature({layer("ground", 6.0f)}), TerrainDetail::signature({layer("ground", 5.0f)}));
}

// What the first frame is sent when the picture was made on a worker thread: the same picture from the
// textures looked up beforehand, and the same layer colours made alone (the alphamap's blended colour is
// made ahead from those; a colour that differed would throw that work away).
TEST(TerrainDetail, MadeFromTexturesLookedUpAheadItIsTheSameAndColorsOfGivesItsColours) {
    const std::vector<std::vector<TerrainLayer>> cases = {
        {layer("ground", 6.0f), layer("dirt", 3.0f), layer("gravel", 1.6f),
         layer("grass", 4.0f, engine::Color{1.0f, 0.5f, 1.0f, 1.0f})},
        {layer("", 5.0f, engine::Color{0.2f, 0.3f, 0.4f, 1.0f}), layer("no such texture", 2.0f)},
        {},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const TerrainDetail::Textures tex = TerrainDetail::texturesOf(cases[c]);
        const TerrainDetail here = TerrainDetail::make(cases[c], kFallback);
        const TerrainDetail ahead = TerrainDetail::make(cases[c], kFallback, tex);
        EXPECT_EQ(ahead.picture.pixels, here.picture.pixels);
        EXPECT_EQ(ahead.colors, here.colors);
        EXPECT_EQ(ahead.repeats, here.repeats);
        EXPECT_EQ(TerrainDetail::colorsOf(cases[c], kFallback, tex), here.colors);
    }
}
