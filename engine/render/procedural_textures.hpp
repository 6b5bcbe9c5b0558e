#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// An 8-bit RGBA picture, row after row from the bottom row up (as OpenGL reads textures).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// The next smaller mip level of a picture: half its width and height (at least 1), each pixel the mean
/// of the 2 × 2 it covers (a row or column left over at an odd edge is left out, as a driver's box
/// filter does).
RgbaImage nextMipLevel(const RgbaImage& img);
/// The next smaller mip level as a bilinear blit halves a picture, which is what the software driver's
/// glGenerateMipmap makes: along each row pair halfway between the two pixels, then halfway between the
/// two rows, each blend rounded on its own. For a picture that must look as the driver's mipmaps did.
RgbaImage nextMipLevelBlended(const RgbaImage& img);

/// The pictures the game makes in code instead of shipping image files. Surfaces that repeat
/// ("tracks", "water", "road", "rock") tile seamlessly; sprites ("circle", "wheel", "particle") are
/// white with alpha so an image's colour tints them.
class ProceduralTextures {
  public:
    /// The picture for a name, made once; nullptr for an unknown name.
    static std::shared_ptr<const RgbaImage> get(std::string_view name);
    /// Every name get() knows.
    static const std::vector<std::string>& names();
    /// Whether the texture repeats across a surface (wrapping) rather than being a sprite (clamped).
    static bool tiles(std::string_view name);
    /// Starts making every picture on worker threads, so that a program opening a window has them when
    /// its first frame asks (get() waits for one still being made). Does nothing where there are no
    /// threads (the browser).
    static void makeAhead();
    /// Forgets the pictures made so far, waiting for any still being made (tests).
    static void clearCache();
};

}  // namespace engine
