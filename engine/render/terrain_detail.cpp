/*
 * Bakes the textures of up to four terrain layers into one RGBA picture, one layer a channel, and
 * works out the colour that goes with each channel. The textures come first, then the tile size
 * and repeats, then the picture's side, then each layer's mean, and last the pixels, which need
 * all of these. Only the texture lookup goes to ProceduralTextures; the rest works from its
 * arguments. The colours and the picture's scaling come from one pass over the textures, so
 * colorsOf() and make() agree for the same input.
 */
#include "engine/render/terrain_detail.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace engine {

// Holds just what make() reads of the first four layers, so a change to a fifth leaves it as it
// was. Numbers keep six decimals, and a smaller change does not show.
std::string TerrainDetail::signature(const std::vector<TerrainLayer>& layers) {
    std::string s;
    for (size_t k = 0; k < layers.size() && k < kLayers; ++k) {
        const TerrainLayer& l = layers[k];
        s += l.texture + "|" + std::to_string(l.tileSize) + "|" + std::to_string(l.color.r) + "," +
             std::to_string(l.color.g) + "," + std::to_string(l.color.b) + ";";
    }
    return s;
}

namespace {
float luminance(const std::uint8_t* p) { return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f; }

/// A texture's brightness at a point given in its own pixels (wrapping), bilinear.
float lumAt(const RgbaImage& img, float x, float y) {
    // floor, not a bare cast, keeps the fractions in 0..1 left of zero: x = -0.25 gives x0 = -1
    // and fx = 0.75.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int xx, int yy) {
        // The remainder of a negative number is negative in C++, hence the added width: for 64
        // pixels, -1 becomes 63.
        xx = ((xx % img.width) + img.width) % img.width;
        yy = ((yy % img.height) + img.height) % img.height;
        return luminance(img.at(xx, yy));
    };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}
}  // namespace

TerrainDetail::Textures TerrainDetail::texturesOf(const std::vector<TerrainLayer>& layers) {
    Textures tex{};
    for (size_t k = 0; k < layers.size() && k < kLayers; ++k) {
        if (layers[k].texture.empty()) continue;
        tex[k] = ProceduralTextures::get(layers[k].texture);
        // An empty picture counts as none, since the wrap and the mean both divide by its size.
        if (tex[k] && (tex[k]->width == 0 || tex[k]->height == 0)) tex[k] = nullptr;
    }
    return tex;
}

namespace {
/// Per layer: its texture's mean brightness (1 where it has none) and the colour the layer shows.
struct LayerMeans {
    std::array<float, TerrainDetail::kLayers> lum{};
    std::array<glm::vec3, TerrainDetail::kLayers> colors{};
};

LayerMeans layerMeans(const std::vector<TerrainLayer>& layers,
                      const std::array<glm::vec3, TerrainDetail::kLayers>& fallback,
                      const TerrainDetail::Textures& tex) {
    LayerMeans m;
    for (int k = 0; k < TerrainDetail::kLayers; ++k) {
        const bool given = k < static_cast<int>(layers.size());
        glm::vec3 tint = fallback[k];
        if (given) {
            const Color& c = layers[static_cast<size_t>(k)].color;
            tint = {c.r, c.g, c.b};
        }
        m.lum[k] = 1.0f;
        if (!tex[k]) {
            m.colors[k] = tint;
            continue;
        }
        const RgbaImage& img = *tex[k];
        // Summed in doubles, because a float total loses small terms over a large picture.
        glm::dvec3 sum(0.0);
        double lumSum = 0.0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = img.at(x, y);
                sum += glm::dvec3(p[0], p[1], p[2]) / 255.0;
                lumSum += luminance(p);
            }
        const double count = static_cast<double>(img.width) * img.height;
        // The floor keeps the later division by the mean finite for a black texture.
        m.lum[k] = std::max(static_cast<float>(lumSum / count), 1e-3f);
        m.colors[k] = tint * glm::vec3(sum / count);
    }
    return m;
}
}  // namespace

std::array<glm::vec3, TerrainDetail::kLayers> TerrainDetail::colorsOf(const std::vector<TerrainLayer>& layers,
                                                                      const std::array<glm::vec3, kLayers>& fallback,
                                                                      const Textures& textures) {
    return layerMeans(layers, fallback, textures).colors;
}

TerrainDetail TerrainDetail::make(const std::vector<TerrainLayer>& layers,
                                  const std::array<glm::vec3, kLayers>& fallback) {
    return make(layers, fallback, texturesOf(layers));
}

TerrainDetail TerrainDetail::make(const std::vector<TerrainLayer>& layers,
                                  const std::array<glm::vec3, kLayers>& fallback, const Textures& tex) {
    TerrainDetail d;
    std::array<float, kLayers> tiles{};
    float widest = 0.0f;
    for (int k = 0; k < kLayers; ++k) {
        const bool given = k < static_cast<int>(layers.size());
        // The floor keeps the repeat count finite. A missing layer gets 8 but has no say in the
        // widest tile.
        tiles[k] = given ? std::max(layers[static_cast<size_t>(k)].tileSize, 0.01f) : 8.0f;
        if (given) widest = std::max(widest, tiles[k]);
    }
    d.tileSize = widest > 0.0f ? widest : 8.0f;
    // The picture holds each texture a whole number of times (so that it tiles), as near its own size as
    // that allows, at its own resolution where the size cap lets it.
    int size = 16;
    for (int k = 0; k < kLayers; ++k) {
        // With a widest tile of 10 m, a 4 m layer repeats lround(2.5) = 3 times, so it shows at
        // 3.33 m. A missing layer wider than the tile still gets 1.
        d.repeats[k] = std::max(1, static_cast<int>(std::lround(d.tileSize / tiles[k])));
        if (tex[k]) size = std::max(size, d.repeats[k] * std::max(tex[k]->width, tex[k]->height));
    }
    // Doubling rounds up to a power of two: 3 repeats of 256 pixels want 768 and get 1024. Without
    // textures it stays at 16.
    int n = 16;
    while (n < size && n < kMaxSize) n *= 2;
    d.picture = RgbaImage(n, n);
    // Each layer's mean first; then the picture's rows, in bands on a few threads where there are threads.
    const LayerMeans means = layerMeans(layers, fallback, tex);
    const std::array<float, kLayers>& meanLum = means.lum;
    d.colors = means.colors;
    std::array<float, kLayers> sx{}, sy{};
    for (int k = 0; k < kLayers; ++k) {
        if (!tex[k]) continue;
        // Source pixels per picture pixel, repeats included: 256 * 3 / 1024 = 0.75.
        sx[k] = static_cast<float>(tex[k]->width * d.repeats[k]) / static_cast<float>(n);
        sy[k] = static_cast<float>(tex[k]->height * d.repeats[k]) / static_cast<float>(n);
    }
    auto fillRows = [&](int y0, int y1) {
        for (int k = 0; k < kLayers; ++k)
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < n; ++x) {
                    std::uint8_t& out = d.picture.at(x, y)[k];
                    if (!tex[k]) {
                        out = 128;
                        continue;
                    }
                    // The half pixels line up pixel centres; at x = 0 and a scale of 0.75 this
                    // reads -0.125, which wraps to the far edge.
                    const float l = lumAt(*tex[k], (static_cast<float>(x) + 0.5f) * sx[k] - 0.5f,
                                          (static_cast<float>(y) + 0.5f) * sy[k] - 0.5f);
                    // Brightness 0.6 over a mean of 0.4 gives 192; anything from about twice the
                    // mean up saturates at 255.
                    out = static_cast<std::uint8_t>(std::clamp(l / meanLum[k] * 128.0f + 0.5f, 0.0f, 255.0f));
                }
    };
#ifdef __EMSCRIPTEN__
    fillRows(0, n);
#else
    // It is made as the first frame is drawn, so it is worth a few threads for the larger pictures.
    const int bands = n >= 256 ? 4 : 1;
    std::vector<std::thread> helpers;
    for (int b = 1; b < bands; ++b) helpers.emplace_back(fillRows, n * b / bands, n * (b + 1) / bands);
    // The calling thread takes the first band. The bands share no rows, so they need no lock, but
    // they hold references to this call's locals and must be joined before it returns.
    fillRows(0, n / bands);
    for (std::thread& t : helpers) t.join();
#endif
    return d;
}

}  // namespace engine
