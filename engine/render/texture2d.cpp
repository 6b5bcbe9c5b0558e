/*
 * Makes brush images in memory and reads their settings from JSON. FieldCodec::read checks the
 * settings, then hands the sizes to roundBrush or squareBrush, which build the pixels through the
 * constructor. The constructor checks the size too, so a brush made directly from code meets the
 * same limits as one from a scene.
 */
#include "engine/render/texture2d.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {
constexpr int kMaxSide = 1024;
}

Texture2D::Texture2D(int width, int height, Color fill) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("an image is 1 to 1024 pixels on each side");
    pixels_.assign(static_cast<size_t>(width) * height, fill);
}

std::shared_ptr<Texture2D> Texture2D::roundBrush(int width, int height, float hardness) {
    // The constructor throws on a size below 1, so the divisions by half the width and height in
    // the loop never meet zero.
    auto t = std::make_shared<Texture2D>(width, height);
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distance of the pixel's centre from the image's centre, 1 at the rim.
            const float dx = (x + 0.5f - width * 0.5f) / (width * 0.5f);
            const float dy = (y + 0.5f - height * 0.5f) / (height * 0.5f);
            const float d = std::sqrt(dx * dx + dy * dy);
            float a = 0.0f;
            // Testing d <= h first keeps the division below away from zero: with h = 1, no d is
            // left that is above h yet under 1. For h = 0.5 and d = 0.75, s is 0.5 and the alpha
            // 0.5; from d = 1 outwards it stays 0.
            if (d <= h) a = 1.0f;
            else if (d < 1.0f) {
                const float s = 1.0f - (d - h) / (1.0f - h);
                a = s * s * (3.0f - 2.0f * s);
            }
            t->setPixel(x, y, {1, 1, 1, a});
        }
    return t;
}

std::shared_ptr<Texture2D> Texture2D::squareBrush(int width, int height, float alpha) {
    return std::make_shared<Texture2D>(width, height, Color{1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)});
}

void FieldCodec<std::shared_ptr<Texture2D>>::read(const Json& j, std::shared_ptr<Texture2D>& v,
                                                   const LoadContext& c) {
    // Null means no brush and clears the pointer; it is not an error.
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) failExpected(c, "a brush {\"brush\": \"round\", \"width\": 16, \"height\": 16}", j);
    auto number = [&](const char* key, float fallback) {
        auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_number()) c.fail(std::string("brush ") + key + " must be a number");
        return jsonFloat(*it, c);
    };
    auto side = [&](const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) c.fail(std::string("brush needs an integer ") + key);
        // Read as 64 bits so that the range check comes before the narrowing to int; 4294967312
        // would otherwise pass as 16.
        const long long n = it->get<long long>();
        if (n < 1 || n > kMaxSide) c.fail(std::string("brush ") + key + " must be 1 to 1024 pixels");
        return static_cast<int>(n);
    };
    // A misspelt key is reported here instead of quietly leaving its setting at the default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "brush" && it.key() != "width" && it.key() != "height" && it.key() != "hardness" &&
            it.key() != "alpha")
            c.fail("brush has an unknown setting '" + it.key() + "'");
    auto kind = j.find("brush");
    if (kind == j.end() || !kind->is_string()) c.fail("brush needs a kind: \"round\" or \"square\"");
    const std::string k = kind->get<std::string>();
    const int w = side("width"), h = side("height");
    if (k == "round") v = Texture2D::roundBrush(w, h, number("hardness", 0.5f));
    else if (k == "square") v = Texture2D::squareBrush(w, h, number("alpha", 1.0f));
    else c.fail("unknown brush kind '" + k + "' (round or square)");
}

}  // namespace engine
