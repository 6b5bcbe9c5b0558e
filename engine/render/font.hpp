#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/procedural_textures.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

/// A glyph placed on the screen: pixels (origin bottom-left) and its place in the font's atlas.
struct GlyphQuad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
};

/// A TrueType font baked once into an atlas (white, coverage in alpha), drawn at any size by scaling.
/// Covers printable ASCII and Latin-1; other characters show as '?'.
class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads a .ttf file; nullptr with `error` set when it cannot.
    static std::unique_ptr<Font> load(const std::filesystem::path& file, std::string& error);
    /// The game's font, DejaVu Sans: $DELVECRAFT_FONT, else what fontconfig matches, else the first
    /// DejaVuSans.ttf under the usual font folders. Empty when there is none.
    static std::filesystem::path findDefault();
    /// The game's font, loaded on first use; nullptr (and one log line) when none can be read.
    static Font* defaultFont();
    /// Drops the default font (tests).
    static void resetDefault();
    /// Starts finding and loading the game's font on a worker thread, so that a program opening a window
    /// has it when its first frame asks (defaultFont() waits for it). Does nothing where there are no
    /// threads (the browser).
    static void loadDefaultAhead();

    /// The atlas as a picture: white, the coverage in alpha, rows from the bottom up. Made on each call
    /// from the coverage the font keeps (a quarter of the picture's size).
    RgbaImage atlas() const;
    /// The atlas's glyphs are padded for this many mip levels below the full size; a renderer that
    /// mipmaps it stops there.
    static constexpr int kAtlasMipLevels = 2;
    /// The atlas's side in pixels at a mip level (0 the full size, to kAtlasMipLevels).
    static int atlasSide(int level);
    /// The atlas's coverage at a mip level (clamped to 0..kAtlasMipLevels), one byte a pixel, rows from
    /// the bottom up: atlasSide(level)² bytes, the alpha of atlas() and of the levels nextMipLevel() makes
    /// from it. A renderer sends these up as a one-channel texture.
    const std::vector<std::uint8_t>& coverage(int level) const;
    /// pixels, for a font of `px` pixels (its em height)
    float lineHeight(float px) const;
    float ascent(float px) const;
    /// Width of one line of text (no line breaks), pixels.
    float lineWidth(std::string_view utf8, float px) const;

    /// Lays text out in a rectangle (pixels, origin bottom-left): words wrap at its width, '\n' breaks
    /// lines, lines align as `anchor` says. Lines past the rectangle's height still show (text is never cut).
    std::vector<GlyphQuad> layout(std::string_view utf8, float px, const Rect& rect, TextAnchor anchor) const;
    /// The lines layout() makes, for tests and measuring.
    std::vector<std::string> wrap(std::string_view utf8, float px, float width) const;

  private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    /// the atlas's alpha at each mip level, rows from the bottom up
    std::vector<std::uint8_t> coverage_[kAtlasMipLevels + 1];
};

/// Decodes UTF-8 into code points; a broken sequence reads as U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view s);

}  // namespace engine
