/*
 * Finds and loads a TrueType font, bakes its glyphs into one coverage atlas with smaller mip
 * levels, and turns UTF-8 text into positioned, textured quads. Font::load does the costly work
 * once; measuring, wrapping and layout then only scale the baked metrics to the size asked for.
 * The default font is shared state: a path is searched for, loaded either on first use or ahead of
 * time on a worker thread, and kept until resetDefault(). Layout decodes text, breaks it into
 * lines by measured width and walks a pen along each line, using the same advances and kerning as
 * the measuring, so that aligned lines end where they should.
 */
#include "engine/render/font.hpp"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <future>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "engine/core/log.hpp"

namespace fs = std::filesystem;

namespace engine {
namespace {
/// The atlas is baked at this em height and scaled for every size drawn (mipmapped by the renderer).
constexpr float kBakePx = 48.0f;
// Pixels on a side. Each mip level halves it, 1024 to 512 to 256, so a power of two keeps every 2
// x 2 block whole.
constexpr int kAtlasSize = 1024;
/// Empty pixels around each glyph, so the smaller mip levels the renderer samples (down to a quarter,
/// see kAtlasMipLevels) do not blend in a neighbour.
constexpr int kGlyphPadding = 5;
// A run of code points from first up to, but not including, first + count: {32, 95} covers 32 to
// 126.
struct Range {
    int first, count;
};
// Printable ASCII, Latin-1, and a few signs the game's texts may use.
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 2},
                             {0x201C, 2}, {0x2022, 1}, {0x2026, 1}};
// Drawn in place of a character outside kRanges. It must itself lie in kRanges, since its glyph
// index is used without a check for -1.
constexpr char32_t kMissing = U'?';

std::unique_ptr<Font>& defaultSlot() {
    static std::unique_ptr<Font> f;
    return f;
}
// Kept apart from the slot because an empty slot is also what a failed load leaves: without this
// flag each call of defaultFont() would search the disk again.
bool& defaultTried() {
    static bool t = false;
    return t;
}

/// The default font as found and loaded, with what went wrong.
struct LoadedDefault {
    fs::path path;
    std::unique_ptr<Font> font;
    std::string error;
};
// Valid only between loadDefaultAhead() and the moment its result is taken or dropped.
std::future<LoadedDefault>& defaultAhead() {
    static std::future<LoadedDefault> f;
    return f;
}
// This may run on a worker thread, so it touches neither the shared slot nor the log: the outcome
// travels back in the struct. An empty path means that no font was found; a path without a font
// means that loading failed, with the reason in error.
LoadedDefault loadDefault() {
    LoadedDefault l;
    l.path = Font::findDefault();
    if (!l.path.empty()) l.font = Font::load(l.path, l.error);
    return l;
}

// The extension is compared in lower case, so "Font.TTF" passes too. The unsigned char matters:
// tolower() is undefined for negative char values.
bool endsWithTtf(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf";
}

// Asks fontconfig for the nearest match to the family, which may be another font when that one is
// not installed. It works on a configuration of its own and frees it at the end.
fs::path fromFontconfig() {
    fs::path out;
#ifdef __EMSCRIPTEN__
    // A browser has no font configuration: the page packs the font under /usr/share/fonts, where
    // fromFolders() finds it.
    return out;
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to the matched pattern, so it is copied into the path before the
            // pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                out = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return out;
#endif
}

// Looks for the font file by name in the user's font folders first, then in the system's, and
// returns the first found or an empty path.
fs::path fromFolders() {
    std::vector<fs::path> dirs;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) dirs.push_back(fs::path(x) / "fonts");
    if (const char* h = std::getenv("HOME"); h && *h) {
        dirs.push_back(fs::path(h) / ".local" / "share" / "fonts");
        dirs.push_back(fs::path(h) / ".fonts");
    }
    std::string dataDirs = "/usr/local/share:/usr/share";
    if (const char* d = std::getenv("XDG_DATA_DIRS"); d && *d) dataDirs = d;
    // Splits the list at colons and skips empty entries: "/a::/b" gives /a/fonts and /b/fonts. The
    // last piece has no colon after it, so its end is the string's size, and the next start lies
    // past that and ends the loop.
    for (size_t start = 0; start <= dataDirs.size();) {
        const size_t end = std::min(dataDirs.find(':', start), dataDirs.size());
        if (end > start) dirs.push_back(fs::path(dataDirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    for (const fs::path& d : dirs) {
        // With an error code the file system calls report trouble instead of throwing: a folder
        // that cannot be walked ends its own search, and the next one is tried.
        std::error_code ec;
        if (!fs::is_directory(d, ec)) continue;
        for (fs::recursive_directory_iterator it(d, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().filename() == "DejaVuSans.ttf") return it->path();
    }
    return {};
}
}  // namespace

struct Font::Impl {
    // The font's bytes must live as long as the font: info points into this buffer, and kerning is
    // still read from it whenever text is measured.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    // One entry per code point of kRanges, the ranges back to back; glyphIndex() gives the place.
    std::vector<stbtt_packedchar> chars;
    float emScale = 1.0f;  // font units to pixels at kBakePx
    // In unscaled font units, measured from the baseline with up positive, so descent is normally
    // negative.
    int ascent = 0, descent = 0, lineGap = 0;

    // The index is the code point's offset in its range plus the sizes of the ranges before it:
    // U+2019 gives 95 + 96 + 2 + 1 = 194. A code point in none of them gives -1.
    int glyphIndex(char32_t cp) const {
        int base = 0;
        for (const Range& r : kRanges) {
            if (cp >= static_cast<char32_t>(r.first) && cp < static_cast<char32_t>(r.first + r.count))
                return base + static_cast<int>(cp) - r.first;
            base += r.count;
        }
        return -1;
    }
    char32_t drawable(char32_t cp) const { return glyphIndex(cp) >= 0 ? cp : kMissing; }
    // The stored advance is in pixels at the bake size, so text at 24 px gets half of it.
    float advance(char32_t cp, float px) const {
        return chars[static_cast<size_t>(glyphIndex(drawable(cp)))].xadvance * px / kBakePx;
    }
    // The font gives kerning in its own units: emScale brings it to the bake size, px / kBakePx to
    // the size drawn. Callers pass characters already replaced by drawable(), so the pair is the
    // one really shown.
    float kern(char32_t a, char32_t b, float px) const {
        return static_cast<float>(
                   stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
               emScale * px / kBakePx;
    }
};

Font::~Font() = default;

std::unique_ptr<Font> Font::load(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    Impl& im = *f->impl_;
    // Read at its size: grown as it is read, the buffer would hold a third more than the file.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        im.file.resize(static_cast<size_t>(size));
        if (!in.read(reinterpret_cast<char*>(im.file.data()), size)) im.file.clear();
    }
    const int offset = stbtt_GetFontOffsetForIndex(im.file.data(), 0);
    if (im.file.size() < 12 || offset < 0 || !stbtt_InitFont(&im.info, im.file.data(), offset)) {
        error = path.string() + " is not a TrueType font";
        return nullptr;
    }
    // The scale that makes ascent minus descent 48 pixels. stb_truetype uses the same one for a
    // positive font_size when packing, so line metrics and kerning agree with the baked glyphs.
    im.emScale = stbtt_ScaleForPixelHeight(&im.info, kBakePx);
    stbtt_GetFontVMetrics(&im.info, &im.ascent, &im.descent, &im.lineGap);

    int total = 0;
    for (const Range& r : kRanges)
        total += r.count;
    // Sized in full before packing, as the ranges below hold pointers into it that a later growth
    // would invalidate.
    im.chars.resize(static_cast<size_t>(total));
    std::vector<unsigned char> coverage(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, coverage.data(), kAtlasSize, kAtlasSize, 0, kGlyphPadding, nullptr)) {
        error = "cannot start packing the font atlas";
        return nullptr;
    }
    // Must be set before the glyphs are packed. Glyphs are rendered at twice the resolution each
    // way, so a box in the atlas is about twice as large as the offsets stored with it, which stay
    // in bake-size pixels.
    stbtt_PackSetOversampling(&pc, 2, 2);
    std::vector<stbtt_pack_range> ranges;
    int base = 0;
    for (const Range& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = kBakePx;
        pr.first_unicode_codepoint_in_range = r.first;
        pr.num_chars = r.count;
        // The same running base as in glyphIndex(): both must walk kRanges in the same order.
        pr.chardata_for_range = im.chars.data() + base;
        ranges.push_back(pr);
        base += r.count;
    }
    // A glyph missing from the font packs as an empty box, which is fine.
    const int packed =
        stbtt_PackFontRanges(&pc, im.file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    // Ended before the result is looked at, so the packer's working memory is freed on failure as
    // well.
    stbtt_PackEnd(&pc);
    if (!packed) {
        error = "the font's glyphs do not fit the atlas";
        return nullptr;
    }
    // Rows from the bottom up, as textures are read, and the smaller levels a renderer mipmaps it to.
    std::vector<std::uint8_t>& top = f->coverage_[0];
    top.resize(coverage.size());
    for (int y = 0; y < kAtlasSize; ++y)
        std::copy_n(coverage.data() + static_cast<size_t>(y) * kAtlasSize, kAtlasSize,
                    top.data() + static_cast<size_t>(kAtlasSize - 1 - y) * kAtlasSize);
    for (int level = 1; level <= kAtlasMipLevels; ++level) {
        // The mean of each 2 x 2, rounded as nextMipLevel() rounds a picture's channels.
        const int from = kAtlasSize >> (level - 1), side = from / 2;
        const std::vector<std::uint8_t>& up = f->coverage_[level - 1];
        std::vector<std::uint8_t>& out = f->coverage_[level];
        out.resize(static_cast<size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The lower left pixel of the 2 x 2 block; adding from steps one row up.
                const size_t a = static_cast<size_t>(2 * y) * from + 2 * x;
                // The sum is done in int, so four times 255 does not overflow, and the 2 rounds to
                // nearest: 255, 0, 0, 0 gives 257 / 4 = 64.
                out[static_cast<size_t>(y) * side + x] =
                    static_cast<std::uint8_t>((up[a] + up[a + 1] + up[a + from] + up[a + from + 1] + 2) / 4);
            }
    }
    return f;
}

// Clamps the level just as coverage() does, so side and buffer belong together even for a level
// out of range.
int Font::atlasSide(int level) { return kAtlasSize >> std::clamp(level, 0, kAtlasMipLevels); }

const std::vector<std::uint8_t>& Font::coverage(int level) const {
    return coverage_[static_cast<size_t>(std::clamp(level, 0, kAtlasMipLevels))];
}

RgbaImage Font::atlas() const {
    RgbaImage img(kAtlasSize, kAtlasSize);
    const std::vector<std::uint8_t>& from = coverage_[0];
    for (size_t i = 0; i < from.size(); ++i) {
        std::uint8_t* p = &img.pixels[i * 4];
        // White everywhere, with the coverage as alpha: a tint then colours the glyph, and
        // filtering at its edge mixes in no dark pixels.
        p[0] = p[1] = p[2] = 255;
        p[3] = from[i];
    }
    return img;
}

fs::path Font::findDefault() {
    // The environment's choice wins and is returned unchecked, so a wrong path shows up as a load
    // error rather than as a silent switch to another font.
    if (const char* e = std::getenv("DELVECRAFT_FONT"); e && *e) return e;
    fs::path p = fromFontconfig();
    std::error_code ec;
    if (!p.empty() && endsWithTtf(p) && fs::exists(p, ec)) return p;
    fs::path scanned = fromFolders();
    // When the folders hold nothing either, fontconfig's answer is still handed over, whatever its
    // extension, and loading decides; it is empty if there was none.
    return scanned.empty() ? p : scanned;
}

// Makes one attempt and remembers it, whether it worked or not, until resetDefault(). The pointer
// stays owned by the slot and is null when no font could be loaded.
Font* Font::defaultFont() {
    if (!defaultTried()) {
        defaultTried() = true;
        // Taking the result waits for a worker still loading and leaves the future invalid; with
        // no worker started, the loading happens here.
        LoadedDefault l = defaultAhead().valid() ? defaultAhead().get() : loadDefault();
        if (l.path.empty()) {
            Log::write("no font found: text is not drawn (install fonts-dejavu-core)");
        } else {
            defaultSlot() = std::move(l.font);
            if (!defaultSlot()) Log::write("cannot load the font: " + l.error + "; text is not drawn");
        }
    }
    return defaultSlot().get();
}

void Font::loadDefaultAhead() {
#ifndef __EMSCRIPTEN__
    // Does nothing once the font was asked for or a load is under way. The async policy starts the
    // thread at once; a deferred task would run only when its result is taken.
    if (!defaultTried() && !defaultAhead().valid()) defaultAhead() = std::async(std::launch::async, loadDefault);
#endif
}

// Waits for a running load, then drops its result. Pointers handed out by defaultFont() are
// invalid afterwards, and the next call searches anew.
void Font::resetDefault() {
    if (defaultAhead().valid()) defaultAhead().wait();
    defaultAhead() = {};
    defaultSlot().reset();
    defaultTried() = false;
}

// Descent is normally negative, so subtracting it adds the part below the baseline. With a line
// gap of 0, the result equals px.
float Font::lineHeight(float px) const {
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale * px /
           kBakePx;
}
float Font::ascent(float px) const {
    return static_cast<float>(impl_->ascent) * impl_->emScale * px / kBakePx;
}

float Font::lineWidth(std::string_view utf8, float px) const {
    const auto cps = decodeUtf8(utf8);
    float w = 0.0f;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += impl_->advance(cps[i], px);
        // Kerning applies between neighbours, so the last character gets none.
        if (i + 1 < cps.size()) w += impl_->kern(impl_->drawable(cps[i]), impl_->drawable(cps[i + 1]), px);
    }
    return w;
}

std::vector<std::string> Font::wrap(std::string_view utf8, float px, float width) const {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets an empty last paragraph through: "a\n" gives "a" and an empty line, and empty
    // text gives one empty line.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view para = utf8.substr(start, end - start);
        // Greedy: words join a line while it fits; a word longer than the width gets a line of its own.
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            const std::string word(para.substr(i, j - i));
            const std::string candidate = line.empty() ? word : line + " " + word;
            // The test for an empty line makes an overlong word stay whole on its line instead of
            // pushing an empty line before it. The space at a break is dropped.
            if (!line.empty() && lineWidth(candidate, px) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = j + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<GlyphQuad> Font::layout(std::string_view utf8, float px, const Rect& rect,
                                    TextAnchor anchor) const {
    std::vector<GlyphQuad> out;
    if (px <= 0.0f || utf8.empty()) return out;
    const auto lines = wrap(utf8, px, rect.width);
    const int a = static_cast<int>(anchor);
    // The anchors count row by row from the upper left, so 5 is column 2, row 1: right, middle.
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    const float lh = lineHeight(px);
    const float block = lh * static_cast<float>(lines.size());
    // Here y grows upwards. For a rectangle from 0 to 100 and a block 40 high, the top is at 100
    // for upper, 70 for middle and 40 for lower. A block higher than the rectangle runs over its
    // edge, as nothing is cut off.
    float top = rect.y + rect.height;
    if (row == 1)
        top = rect.y + rect.height * 0.5f + block * 0.5f;
    else if (row == 2)
        top = rect.y + block;
    const float s = px / kBakePx;
    float baseline = top - ascent(px);
    for (const std::string& line : lines) {
        const float w = lineWidth(line, px);
        float x = rect.x;
        if (column == 1)
            x = rect.x + (rect.width - w) * 0.5f;
        else if (column == 2)
            x = rect.x + rect.width - w;
        const auto cps = decodeUtf8(line);
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t cp = impl_->drawable(cps[i]);
            const stbtt_packedchar& pc = impl_->chars[static_cast<size_t>(impl_->glyphIndex(cp))];
            // Spaces pack as empty boxes (a pixel wide with oversampling): nothing to draw.
            const bool blank = cp == U' ' || cp == U'\u00A0';
            if (!blank && pc.x1 > pc.x0 && pc.y1 > pc.y0) {
                GlyphQuad q;
                // The baked offsets grow downwards from the baseline, hence the subtraction:
                // yoff2, the glyph's lower edge, gives the quad's minimum.
                q.min = {x + pc.xoff * s, baseline - pc.yoff2 * s};
                q.max = {x + pc.xoff2 * s, baseline - pc.yoff * s};
                // The atlas rows were turned over when loaded, so v is flipped to match: a box
                // from row 0 to 64 runs from 0.9375 to 1.
                q.uvMin = {pc.x0 / static_cast<float>(kAtlasSize),
                           1.0f - pc.y1 / static_cast<float>(kAtlasSize)};
                q.uvMax = {pc.x1 / static_cast<float>(kAtlasSize),
                           1.0f - pc.y0 / static_cast<float>(kAtlasSize)};
                out.push_back(q);
            }
            // The pen moves on for blanks too, which is all a space does.
            x += pc.xadvance * s;
            if (i + 1 < cps.size()) x += impl_->kern(cp, impl_->drawable(cps[i + 1]), px);
        }
        baseline -= lh;
    }
    return out;
}

// Turns bytes into code points. A broken sequence yields U+FFFD and skips a single byte, so
// decoding picks up again at the next valid lead byte; being outside kRanges, that sign is drawn
// as the missing one.
std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte's high bits; a continuation byte in this place gives
        // 0 and counts as broken, as does a sequence cut off by the end.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 0x1F for two bytes. C3 A9 gives 3, then 3 << 6 |
        // 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms and surrogates are broken sequences too.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin holds the least value that needs each length: C0 80 decodes to 0, below 0x80, and
        // is refused.
        if (!ok || cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

}  // namespace engine
