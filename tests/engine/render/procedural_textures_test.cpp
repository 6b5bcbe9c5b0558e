#include "engine/render/procedural_textures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
