#pragma once
#include <memory>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A readable image: width × height colours, row after row from the bottom row up, each row left to
/// right. Made in code from designer settings (brushes), never loaded from a file.
class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    /// Column x from the left, row y from the bottom.
    Color getPixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, const Color& c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }
    const std::vector<Color>& getPixels() const { return pixels_; }

    /// A round (elliptic, for unequal sides) brush: alpha 1 inside `hardness` of the radius, fading
    /// smoothly to 0 at the rim; white.
    static std::shared_ptr<Texture2D> roundBrush(int width, int height, float hardness);
    /// Every pixel the same alpha; white.
    static std::shared_ptr<Texture2D> squareBrush(int width, int height, float alpha);

private:
    int width_, height_;
    std::vector<Color> pixels_;
};

/// In scene files an image is a brush: {"brush": "round", "width": 16, "height": 16, "hardness": 0.5}
/// or {"brush": "square", "width": 8, "height": 8, "alpha": 1}. Sizes are 1..1024 pixels.
template <>
struct FieldCodec<std::shared_ptr<Texture2D>> {
    static void read(const Json& j, std::shared_ptr<Texture2D>& v, const LoadContext& c);
};

}  // namespace engine
