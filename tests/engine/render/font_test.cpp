/*
 * Checks font loading, text layout, word wrapping, UTF-8 decoding and the glyph atlas. The layout,
 * wrap and atlas tests run on a font the fixture loads afresh, and judge a layout by the box its
 * quads cover or by how many quads it has. The default font tests work instead on state that
 * outlives a test: the remembered default font, the log and the DELVECRAFT_FONT variable. Order
 * matters there: set the variable, reset the default, clear the log, then ask for the font, and at
 * the end undo the variable and reset again.
 */
#include "engine/render/font.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/log.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TempDir;

namespace {
/// The box the glyphs of a layout cover.
engine::Rect bounds(const std::vector<engine::GlyphQuad>& qs) {
    // The corners start inside out, so the first quad replaces both. An empty layout would come
    // back with a width of -2e9, so callers pass text that has visible glyphs.
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (const auto& q : qs) {
        mn = glm::min(mn, q.min);
        mx = glm::max(mx, q.max);
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

// gtest builds a new fixture for each test, so no test sees another's font_. A fatal failure in
// SetUp keeps the test body from running, which is why the bodies use font_ without checking it.
class FontTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        const auto path = engine::Font::findDefault();
        ASSERT_FALSE(path.empty()) << "no font: scripts/install-deps.sh installs fonts-dejavu-core";
        font_ = engine::Font::load(path, error);
        ASSERT_TRUE(font_) << error;
    }
    std::unique_ptr<engine::Font> font_;
};
}  // namespace

TEST_F(FontTest, TheGamesFontIsDejaVuSansFoundWithoutAFixedPath) {
    EXPECT_NE(engine::Font::findDefault().filename().string().find("DejaVuSans"), std::string::npos)
        << engine::Font::findDefault();
}

TEST_F(FontTest, LabelsSitInTheirRectangleAsTheirAnchorSays) {
    // The box spans 100 to 700 in x and 200 to 500 in y. y grows upwards, so an upper anchor is
    // checked against 500 and a lower one against 200.
    const engine::Rect box{100, 200, 600, 300};
    const float px = 40;
    struct Case {
        engine::TextAnchor anchor;
        int column, row;  // 0 left / upper, 1 centre / middle, 2 right / lower
    };
    using A = engine::TextAnchor;
    const Case cases[] = {{A::UpperLeft, 0, 0},  {A::UpperCenter, 1, 0},  {A::UpperRight, 2, 0},
                          {A::MiddleLeft, 0, 1}, {A::MiddleCenter, 1, 1}, {A::MiddleRight, 2, 1},
                          {A::LowerLeft, 0, 2},  {A::LowerCenter, 1, 2},  {A::LowerRight, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const engine::Rect b = bounds(font_->layout("Objective", px, box, c.anchor));
        // Inside the box, against the anchored side (give or take a glyph's side bearing and descent).
        EXPECT_GE(b.x, box.x);
        EXPECT_LE(b.x + b.width, box.x + box.width);
        EXPECT_GE(b.y, box.y);
        EXPECT_LE(b.y + b.height, box.y + box.height);
        // At 40 px this is 12 units. A left-anchored text may thus start between 100 and 112, as
        // the checks above already rule out anything below 100.
        const float slack = px * 0.3f;
        if (c.column == 0) {
            EXPECT_NEAR(b.x, box.x, slack);
        }
        if (c.column == 1) {
            EXPECT_NEAR(b.x + b.width / 2, box.x + box.width / 2, slack);
        }
        if (c.column == 2) {
            EXPECT_NEAR(b.x + b.width, box.x + box.width, slack);
        }
        if (c.row == 0) {
            EXPECT_NEAR(b.y + b.height, box.y + box.height, slack);
        }
        if (c.row == 1) {
            EXPECT_NEAR(b.y + b.height / 2, box.y + box.height / 2, slack);
        }
        if (c.row == 2) {
            EXPECT_NEAR(b.y, box.y, slack);
        }
    }
}

TEST_F(FontTest, LongTextWrapsAtWordsAndLineBreaksStartNewLines) {
    const std::string text = "Drive carefully and explore the dangerous track to the tunnel";
    const float px = 30, width = 300;
    const auto lines = font_->wrap(text, px, width);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const auto& l : lines) {
        EXPECT_LE(font_->lineWidth(l, px), width) << l;
        // Joining with single spaces must give the text back, so a wrap may drop only the space it
        // breaks at and may not lose or repeat a word.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text);
    // The lines stack downwards, one line height apart, and none is cut off.
    const auto quads = font_->layout(text, px, {0, 0, width, 40}, engine::TextAnchor::UpperLeft);
    // n lines have n - 1 steps between them, plus about 0.9 of the size for the glyphs: at 30 px
    // that is n - 1 line heights + 27, give or take 15. The box is only 40 high, so the text has
    // to run past its edge to pass.
    EXPECT_NEAR(bounds(quads).height, font_->lineHeight(px) * (lines.size() - 1) + px * 0.9f, px * 0.5f);

    EXPECT_EQ(font_->wrap("GET\nOUT", px, 1000), (std::vector<std::string>{"GET", "OUT"}));
    // A word longer than the width keeps a line to itself rather than vanishing.
    EXPECT_EQ(font_->wrap("a Supercalifragilistic b", px, 60),
              (std::vector<std::string>{"a", "Supercalifragilistic", "b"}));
}

TEST_F(FontTest, SizesScaleAndEveryCharacterShows) {
    // Wide enough that "Hello" stays on one line at both sizes; a wrap would spoil the ratio of 60
    // / 20 = 3 checked below.
    const engine::Rect box{0, 0, 2000, 400};
    const auto small = bounds(font_->layout("Hello", 20, box, engine::TextAnchor::LowerLeft));
    const auto large = bounds(font_->layout("Hello", 60, box, engine::TextAnchor::LowerLeft));
    EXPECT_NEAR(large.width / small.width, 3.0f, 0.1f);
    EXPECT_NEAR(large.height / small.height, 3.0f, 0.1f);
    // Latin-1 has glyphs of its own; a character the font atlas lacks shows as '?', never as nothing.
    EXPECT_EQ(font_->layout("Größe", 20, box, engine::TextAnchor::LowerLeft).size(), 5u);
    // Each of these characters takes three bytes in UTF-8, so 2 quads and not 6 means one quad per
    // code point.
    EXPECT_EQ(font_->layout("日本", 20, box, engine::TextAnchor::LowerLeft).size(), 2u);
    EXPECT_TRUE(font_->layout("", 20, box, engine::TextAnchor::LowerLeft).empty());
    // Blanks give no quads, so a layout can be empty although its text is not.
    EXPECT_TRUE(font_->layout("   ", 20, box, engine::TextAnchor::LowerLeft).empty());
}

TEST(Utf8, DecodesCodePointsAndReplacesBrokenSequences) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // A good sequence joins its payload bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9. The overlong and
    // surrogate cases give one U+FFFD for each byte, and decoding goes on after a bad byte, as the
    // 'x' shows.
    const Case cases[] = {
        {"OK", U"OK"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x9A\x9C", U"\U0001F69C"},
        {"\xC3", U"\uFFFD"},                      // cut short
        {"\x80x", U"\uFFFDx"},                    // a stray continuation byte
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // an overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate half
    };
    for (const Case& c : cases) {
        const auto got = engine::decodeUtf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out) << c.in;
    }
}

TEST(Font, AMissingOrBrokenFontLeavesTextOutWithOneLogLine) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(engine::Font::load(dir.path() / "none.ttf", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // The unnamed stream closes at the end of the statement, so the text is in the file before
    // load() reads it.
    std::ofstream(dir.path() / "junk.ttf") << "not a font at all";
    EXPECT_FALSE(engine::Font::load(dir.path() / "junk.ttf", error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;

    const std::string junk = (dir.path() / "junk.ttf").string();
    ::setenv("DELVECRAFT_FONT", junk.c_str(), 1);
    // The default font is remembered, so without a reset the new value of the variable might not
    // be looked at.
    engine::Font::resetDefault();
    engine::Log::clear();
    EXPECT_EQ(engine::Font::defaultFont(), nullptr);
    // The second call must give null again without a second log line, so a failure is remembered
    // too.
    EXPECT_EQ(engine::Font::defaultFont(), nullptr);
    const auto lines = engine::Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("text is not drawn"), std::string::npos) << lines[0];
    ::unsetenv("DELVECRAFT_FONT");
    // Drops the remembered failure, so that later tests in this process get the real font again.
    engine::Font::resetDefault();
}

// The font loaded ahead on a worker thread is the one loaded on first use, and a broken one still says so
// in one log line, on the main thread.
TEST(Font, LoadedAheadIsTheSameFontAndABrokenOneIsStillLogged) {
    engine::Font::resetDefault();
    const engine::Font* inline_ = engine::Font::defaultFont();
    ASSERT_NE(inline_, nullptr);
    // A copy, because inline_ must not be used once the default is reset, while the pixels are
    // still needed for the comparison.
    const engine::RgbaImage atlas = inline_->atlas();
    const float width = inline_->lineWidth("Drill the holes", 20.0f);
    engine::Font::resetDefault();
    engine::Font::loadDefaultAhead();
    engine::Font::loadDefaultAhead();  // twice does no harm
    const engine::Font* ahead = engine::Font::defaultFont();
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->atlas().pixels, atlas.pixels);
    EXPECT_FLOAT_EQ(ahead->lineWidth("Drill the holes", 20.0f), width);

    TempDir dir;
    std::ofstream(dir.path() / "junk.ttf") << "not a font at all";
    const std::string junk = (dir.path() / "junk.ttf").string();
    ::setenv("DELVECRAFT_FONT", junk.c_str(), 1);
    engine::Font::resetDefault();
    engine::Log::clear();
    engine::Font::loadDefaultAhead();
    EXPECT_EQ(engine::Font::defaultFont(), nullptr);
    const auto lines = engine::Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("text is not drawn"), std::string::npos) << lines[0];
    ::unsetenv("DELVECRAFT_FONT");
    engine::Font::resetDefault();
}

// The atlas goes up to the renderer as its coverage at each mip level: the full level is the picture's
// alpha, and each smaller one what the picture's own mip levels would be.
TEST_F(FontTest, TheAtlasCoverageIsThePictureAndItsMipLevels) {
    const engine::RgbaImage whole = font_->atlas();
    ASSERT_EQ(whole.width, engine::Font::atlasSide(0));
    engine::RgbaImage level = whole;
    for (int l = 0; l <= engine::Font::kAtlasMipLevels; ++l) {
        const int side = engine::Font::atlasSide(l);
        ASSERT_EQ(level.width, side);
        const std::vector<std::uint8_t>& coverage = font_->coverage(l);
        ASSERT_EQ(coverage.size(), static_cast<size_t>(side) * side) << "level " << l;
        std::vector<std::uint8_t> alpha(coverage.size());
        // Pixels are four bytes each with alpha last, so pixel 2 has its alpha at byte 11.
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = level.pixels[i * 4 + 3];
        EXPECT_EQ(coverage, alpha) << "level " << l;
        // Each level is made from the one before, so the loop must start at level 0 and skip none.
        level = engine::nextMipLevel(level);
    }
    // A level past the smallest gives the smallest one. Comparing addresses shows it is the same
    // buffer and not an equal copy.
    EXPECT_EQ(&font_->coverage(engine::Font::kAtlasMipLevels + 3), &font_->coverage(engine::Font::kAtlasMipLevels));
}
