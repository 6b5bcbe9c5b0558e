#include "engine/render/procedural_textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
int diff(const engine::RgbaImage& img, int x0, int y0, int x1, int y1) {
    int d = 0;
    for (int k = 0; k < 4; ++k)
        d += std::abs(img.at(x0, y0)[k] - img.at(x1, y1)[k]);
    return d;
}
}  // namespace

// Surfaces repeat across meshes: the step from the last column to the first (and the last row to the
// first) must be no bigger than the pattern's own steps between neighbouring columns (rows), or a seam
// shows at every repeat.
TEST(ProceduralTextures, RepeatingSurfacesHaveNoSeam) {
    for (const char* name : {"tracks", "water", "road", "rock", "ground", "dirt", "gravel", "grass"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine::ProceduralTextures::tiles(name));
        auto img = engine::ProceduralTextures::get(name);
        ASSERT_TRUE(img);
        const int w = img->width, h = img->height;
        ASSERT_GT(w, 1);
        auto columnStep = [&](int x0, int x1) {
            long d = 0;
            for (int y = 0; y < h; ++y)
                d += diff(*img, x0, y, x1, y);
            return static_cast<double>(d) / h;
        };
        auto rowStep = [&](int y0, int y1) {
            long d = 0;
            for (int x = 0; x < w; ++x)
                d += diff(*img, x, y0, x, y1);
            return static_cast<double>(d) / w;
        };
        double widestColumnStep = 0, widestRowStep = 0;
        for (int x = 0; x + 1 < w; ++x)
            widestColumnStep = std::max(widestColumnStep, columnStep(x, x + 1));
        for (int y = 0; y + 1 < h; ++y)
            widestRowStep = std::max(widestRowStep, rowStep(y, y + 1));
        EXPECT_LE(columnStep(w - 1, 0), widestColumnStep + 1.0);
        EXPECT_LE(rowStep(h - 1, 0), widestRowStep + 1.0);
        // And it is a pattern, not a flat colour.
        EXPECT_GT(widestColumnStep + widestRowStep, 4.0);
    }
}

TEST(ProceduralTextures, SpritesAreWhiteShapesInAlphaAndUnknownNamesAreNothing) {
    for (const char* name : {"circle", "wheel", "particle", "vehicle", "player", "target", "point"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::ProceduralTextures::tiles(name));
        auto img = engine::ProceduralTextures::get(name);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->at(0, 0)[3], 0) << "a corner is outside the shape";
        EXPECT_EQ(img->at(img->width - 1, img->height - 1)[3], 0);
        EXPECT_GT(img->at(img->width / 2, img->height / 2)[3], 200) << "the middle is inside";
        for (size_t i = 0; i < img->pixels.size(); i += 4)
            ASSERT_EQ(img->pixels[i], 255);
    }
    EXPECT_EQ(engine::ProceduralTextures::get("water"), engine::ProceduralTextures::get("water"));
    EXPECT_FALSE(engine::ProceduralTextures::get("marble"));
    EXPECT_FALSE(engine::ProceduralTextures::tiles("marble"));
}

// A mip level is half the size, each pixel the rounded mean of the 2 × 2 it covers; an odd edge's last row
// or column is left out, and a 1-pixel side stays 1.
TEST(ProceduralTextures, MipLevelsAverageTwoByTwo) {
    struct Case {
        int w, h;
        int wantW, wantH;
    };
    for (const Case c : {Case{4, 2, 2, 1}, Case{3, 3, 1, 1}, Case{1, 4, 1, 2}, Case{1, 1, 1, 1}, Case{5, 1, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        engine::RgbaImage img(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 4; ++k) img.at(x, y)[k] = static_cast<std::uint8_t>(37 * x * x + 11 * y + 5 * k + x * y);
        const engine::RgbaImage half = engine::nextMipLevel(img);
        ASSERT_EQ(half.width, c.wantW);
        ASSERT_EQ(half.height, c.wantH);
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x)
                for (int k = 0; k < 4; ++k) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += img.at(std::min(2 * x + dx, c.w - 1), std::min(2 * y + dy, c.h - 1))[k];
                    EXPECT_EQ(half.at(x, y)[k], (sum + 2) / 4) << x << "," << y << " channel " << k;
                }
    }
}

// Pictures made ahead on worker threads are the ones made on first use, pixel for pixel, and made once.
TEST(ProceduralTextures, PicturesMadeAheadAreTheSameAsOnFirstUse) {
    std::vector<engine::RgbaImage> inline_;
    for (const std::string& n : engine::ProceduralTextures::names()) inline_.push_back(*engine::ProceduralTextures::get(n));
    engine::ProceduralTextures::clearCache();
    engine::ProceduralTextures::makeAhead();
    engine::ProceduralTextures::makeAhead();  // twice does no harm
    const auto& names = engine::ProceduralTextures::names();
    for (size_t i = 0; i < names.size(); ++i) {
        auto p = engine::ProceduralTextures::get(names[i]);
        ASSERT_TRUE(p) << names[i];
        EXPECT_EQ(p->pixels, inline_[i].pixels) << names[i];
        EXPECT_EQ(engine::ProceduralTextures::get(names[i]), p) << names[i];
    }
}

// The blended mip level rounds each halfway blend on its own, as the software driver's glGenerateMipmap
// does (its pictures came out so): along the row pair, then between the rows; not the rounded mean.
TEST(ProceduralTextures, BlendedMipLevelsRoundEachBlendAsTheDriverDoes) {
    struct Case {
        std::uint8_t a, b, c, d;  // bottom-left, bottom-right, top-left, top-right
        int want;
    };
    for (const Case k : {Case{1, 0, 0, 0, 1}, Case{0, 0, 0, 1, 1}, Case{255, 0, 0, 0, 64}, Case{0, 255, 255, 0, 128},
                         Case{10, 20, 30, 40, 25}, Case{3, 0, 0, 0, 1}, Case{0, 0, 1, 2, 1}, Case{255, 255, 255, 255, 255}}) {
        SCOPED_TRACE(std::to_string(k.a) + " " + std::to_string(k.b) + " " + std::to_string(k.c) + " " + std::to_string(k.d));
        engine::RgbaImage img(2, 2);
        const std::uint8_t v[4] = {k.a, k.b, k.c, k.d};
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 4; ++ch) img.at(i % 2, i / 2)[ch] = v[i];
        const engine::RgbaImage half = engine::nextMipLevelBlended(img);
        ASSERT_EQ(half.width, 1);
        ASSERT_EQ(half.height, 1);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(half.at(0, 0)[ch], k.want) << "channel " << ch;
    }
    // Sizes as nextMipLevel's: an odd edge's last row or column is left out, a 1-pixel side stays 1.
    for (const auto [w, h, ww, wh] : {std::array{3, 3, 1, 1}, std::array{1, 4, 1, 2}, std::array{8, 2, 4, 1}}) {
        const engine::RgbaImage half = engine::nextMipLevelBlended(engine::RgbaImage(w, h));
        EXPECT_EQ(half.width, ww);
        EXPECT_EQ(half.height, wh);
    }
}
