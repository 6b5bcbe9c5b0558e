#include "engine/render/procedural_textures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <glm/glm.hpp>
#include <map>
#include <vector>

namespace engine {
namespace {

std::uint32_t hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float lattice(int x, int y, int period, std::uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return static_cast<float>(hash2(x, y, seed) & 0xffffu) / 65535.0f;
}

float lattice(int x, int y, int periodX, int periodY, std::uint32_t seed) {
    x = ((x % periodX) + periodX) % periodX;
    y = ((y % periodY) + periodY) % periodY;
    return static_cast<float>(hash2(x, y, seed) & 0xffffu) / 65535.0f;
}

/// Value noise that repeats every `periodX` lattice cells along x and `periodY` along y, at a point given
/// in cells.
float periodicNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = lattice(x0, y0, periodX, periodY, seed), b = lattice(x0 + 1, y0, periodX, periodY, seed);
    const float c = lattice(x0, y0 + 1, periodX, periodY, seed), d = lattice(x0 + 1, y0 + 1, periodX, periodY, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

/// Value noise that repeats every `period` lattice cells, at a point given in cells.
float periodicNoise(float x, float y, int period, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
    const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

/// Octaves of periodic noise over a picture of `size` pixels, 0..1; tiles across the picture's edges.
float fbm(int px, int py, int size, int cells, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        const int period = cells << o;
        const float s = static_cast<float>(period) / static_cast<float>(size);
        sum += amp * periodicNoise(static_cast<float>(px) * s, static_cast<float>(py) * s, period, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void put(RgbaImage& img, int x, int y, float r, float g, float b, float a = 1.0f) {
    std::uint8_t* p = img.at(x, y);
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
    p[3] = byte(a);
}

RgbaImage white() {
    RgbaImage img(1, 1);
    put(img, 0, 0, 1, 1, 1, 1);
    return img;
}

// Track shoes: grey plates with a raised bar across each, running along v (the texture offset moves them).
RgbaImage tracks() {
    const int n = 64;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int inShoe = y % 16;
            float v = 0.30f + 0.06f * fbm(x, y, n, 8, 2, 11);
            if (inShoe < 2)
                v = 0.12f;  // the gap between shoes
            else if (inShoe >= 6 && inShoe < 10)
                v = 0.48f;  // the grouser bar
            else if (inShoe == 10)
                v = 0.22f;                       // its shadow
            if (x < 3 || x >= n - 3) v *= 0.7f;  // worn edges
            put(img, x, y, v, v, v * 0.96f);
        }
    return img;
}

RgbaImage water() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float w = fbm(x, y, n, 4, 4, 23);
            const float ripple =
                0.5f + 0.5f * std::sin(6.2831853f * (static_cast<float>(y) / n * 4.0f + w * 1.5f));
            put(img, x, y, 0.10f + 0.08f * ripple, 0.32f + 0.12f * ripple, 0.45f + 0.15f * w, 0.85f);
        }
    return img;
}

// Asphalt with a dashed centre line along v.
RgbaImage road() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float g = 0.24f + 0.10f * fbm(x, y, n, 16, 3, 37) + 0.04f * (hash2(x, y, 5) % 100) / 100.0f;
            const bool line = std::abs(x - n / 2) <= 2 && (y % 64) < 36;
            if (line)
                put(img, x, y, 0.92f, 0.85f, 0.45f);
            else
                put(img, x, y, g, g, g * 1.03f);
        }
    return img;
}

RgbaImage rock() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float f = fbm(x, y, n, 4, 5, 51);
            const float crack = std::abs(fbm(x, y, n, 8, 2, 77) - 0.5f) < 0.02f ? 0.55f : 1.0f;
            const float v = (0.35f + 0.4f * f) * crack;
            put(img, x, y, v * 1.05f, v * 0.97f, v * 0.88f);
        }
    return img;
}

// Packed site earth: fine grain, faint tyre-worn streaks and a scatter of pebbles. Light, so that a
// terrain layer's colour sets its tone.
RgbaImage ground() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float v = 0.72f + 0.18f * fbm(x, y, n, 8, 4, 61) + 0.06f * ((hash2(x, y, 9) % 100) / 100.0f - 0.5f);
            const float pebble = fbm(x, y, n, 32, 1, 83);
            if (pebble > 0.8f) v *= 0.9f;
            else if (pebble > 0.77f) v *= 1.04f;
            put(img, x, y, v, v * 0.98f, v * 0.94f);
        }
    return img;
}

// Dug earth: coarse dark clods.
RgbaImage dirt() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float clod = fbm(x, y, n, 16, 3, 97);
            const float v = 0.55f + 0.45f * clod * clod + 0.05f * ((hash2(x, y, 3) % 100) / 100.0f);
            put(img, x, y, v, v * 0.95f, v * 0.9f);
        }
    return img;
}

// Gravel: pebbles packed edge to edge in a fine grit, each its own shade of grey or buff, lit from one side.
// One pebble per cell of a grid that wraps with the picture, so it tiles.
RgbaImage gravel() {
    const int n = 128, cell = 8, cells = n / cell;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float v = 0.74f + 0.10f * fbm(x, y, n, 16, 2, 131);
            float warm = 0.0f;
            // The nearest pebble centre among this cell and its neighbours (wrapping).
            const int cx = x / cell, cy = y / cell;
            float best = 1e9f, shade = 0.0f, tone = 0.0f, hue = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int gx = cx + dx, gy = cy + dy;
                    const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
                    const std::uint32_t h = hash2(wx, wy, 141);
                    const float px = (gx + 0.25f + 0.5f * ((h & 0xff) / 255.0f)) * cell;
                    const float py = (gy + 0.25f + 0.5f * (((h >> 8) & 0xff) / 255.0f)) * cell;
                    const float r = cell * (0.38f + 0.22f * (((h >> 16) & 0xff) / 255.0f));
                    const float ddx = (x + 0.5f - px) / r, ddy = (y + 0.5f - py) / r;
                    const float d = ddx * ddx + ddy * ddy;
                    if (d < best) {
                        best = d;
                        shade = -0.35f * ddx - 0.35f * ddy;  // lit from the top left
                        tone = 0.74f + 0.26f * (((h >> 24) & 0x7f) / 127.0f);
                        hue = (h >> 31) ? 1.0f : 0.0f;
                    }
                }
            if (best < 1.0f) {
                v = tone * (0.94f + 0.08f * shade * std::sqrt(1.0f - best));
                warm = hue;
            } else if (best < 1.3f) {
                v *= 0.86f;  // the shadow in the gap round a pebble
            }
            put(img, x, y, v * (1.0f + 0.06f * warm), v * (1.0f + 0.02f * warm), v * (0.98f - 0.06f * warm));
        }
    return img;
}

// Grass: green streaked along the blades, with dry straw-coloured patches and specks of soil between.
RgbaImage grass() {
    const int n = 128;
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float patch = fbm(x, y, n, 4, 3, 151);
            // Blades: noise stretched along y, a fine one across.
            const float blade = periodicNoise(static_cast<float>(x) * 32.0f / n, static_cast<float>(y) * 8.0f / n,
                                              32, 8, 157) * 0.6f +
                                periodicNoise(static_cast<float>(x) * 64.0f / n, static_cast<float>(y) * 16.0f / n,
                                              64, 16, 163) * 0.4f;
            const float light = 0.62f + 0.45f * blade;
            const float dry = std::clamp((patch - 0.58f) * 4.0f, 0.0f, 1.0f);
            float r = (0.30f + 0.28f * dry) * light, g = (0.52f + 0.08f * dry) * light, b = (0.20f + 0.04f * dry) * light;
            if (hash2(x, y, 167) % 100 < 3) r = 0.32f, g = 0.26f, b = 0.18f;  // soil between the blades
            put(img, x, y, r, g, b);
        }
    return img;
}

// Sprites: white, their shape in alpha, with a one-pixel soft edge.
RgbaImage sprite(int n, const std::function<float(float, float)>& coverage) {
    RgbaImage img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
            put(img, x, y, 1, 1, 1, coverage(u, v));
        }
    return img;
}

float edge(float d, float px) {
    return std::clamp(0.5f - d / px, 0.0f, 1.0f);
}

RgbaImage circle() {
    constexpr int n = 128;
    return sprite(n, [](float u, float v) { return edge(std::sqrt(u * u + v * v) - 1.0f, 2.0f / n * 1.5f); });
}

// A steering wheel: the rim and three spokes meeting at the hub.
RgbaImage wheel() {
    const int n = 256;
    const float px = 2.0f / n * 1.5f;
    return sprite(n, [px](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        float a = edge(std::abs(r - 0.86f) - 0.10f, px);  // the rim
        a = std::max(a, edge(r - 0.22f, px));             // the hub
        if (r < 0.8f) {
            // Spokes to the left, right and down (the wheel's "up" is the top of the picture).
            const float dh = std::abs(v) - 0.07f;
            const float dv = std::abs(u) - 0.07f;
            a = std::max(a, edge(dh, px));
            if (v < 0) a = std::max(a, edge(dv, px));
        }
        return a;
    });
}

/// Signed distance to a polygon (negative inside), for shapes with corners.
float polygonDistance(float u, float v, const std::vector<glm::vec2>& pts) {
    const glm::vec2 p{u, v};
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const glm::vec2 a = pts[j], b = pts[i], e = b - a;
        const float t = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::length(p - (a + e * t)));
        if ((a.y > v) != (b.y > v) && u < a.x + (v - a.y) / (b.y - a.y) * e.x) inside = !inside;
    }
    return inside ? -d : d;
}

// Map markers. The vehicle: an arrowhead pointing up the picture (its heading), notched at the back.
RgbaImage vehicleMarker() {
    const int n = 64;
    const float px = 2.0f / n * 1.5f;
    const std::vector<glm::vec2> arrow = {{0.0f, 0.92f}, {0.72f, -0.82f}, {0.0f, -0.38f}, {-0.72f, -0.82f}};
    return sprite(n, [px, &arrow](float u, float v) { return edge(polygonDistance(u, v, arrow), px); });
}

// The player on foot: a dot in a ring.
RgbaImage playerMarker() {
    const int n = 64;
    const float px = 2.0f / n * 1.5f;
    return sprite(n, [px](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return std::max(edge(std::abs(r - 0.78f) - 0.14f, px), edge(r - 0.38f, px));
    });
}

// A place to reach: a ring with a dot, heavier than the player's.
RgbaImage targetMarker() {
    const int n = 64;
    const float px = 2.0f / n * 1.5f;
    return sprite(n, [px](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return std::max(edge(std::abs(r - 0.7f) - 0.22f, px), edge(r - 0.2f, px));
    });
}

// A soft round puff for particles: opaque in the middle, fading to nothing at the rim.
RgbaImage particle() {
    return sprite(64, [](float u, float v) {
        const float r = std::min(1.0f, std::sqrt(u * u + v * v));
        const float s = 1.0f - r;
        return s * s * (3.0f - 2.0f * s);
    });
}

// Interface icons, white on clear: pause bars, a camera, arrows, a padlock, a pedal's ridged plate.
RgbaImage pauseIcon() {
    const float px = 2.0f / 64 * 1.5f;
    return sprite(64, [px](float u, float v) {
        const float bar = std::max(std::abs(std::abs(u) - 0.32f) - 0.13f, std::abs(v) - 0.62f);
        return edge(bar, px);
    });
}

RgbaImage cameraIcon() {
    const float px = 2.0f / 64 * 1.5f;
    return sprite(64, [px](float u, float v) {
        const float body = std::max(std::abs(u) - 0.78f, std::abs(v + 0.06f) - 0.46f);
        const float hump = std::max(std::abs(u + 0.1f) - 0.28f, std::abs(v - 0.46f) - 0.12f);
        const float lens = std::abs(std::sqrt(u * u + (v + 0.06f) * (v + 0.06f)) - 0.27f) - 0.07f;
        const float shape = std::min(body, hump);
        // The lens shows as a ring cut out of the body.
        return edge(shape, px) * (1.0f - edge(lens, px));
    });
}

RgbaImage arrowIcon(bool left) {
    const float px = 2.0f / 64 * 1.5f;
    const float s = left ? -1.0f : 1.0f;
    const std::vector<glm::vec2> arrow = {{0.75f * s, 0.0f}, {-0.05f * s, 0.7f}, {-0.05f * s, 0.28f},
                                          {-0.72f * s, 0.28f}, {-0.72f * s, -0.28f}, {-0.05f * s, -0.28f},
                                          {-0.05f * s, -0.7f}};
    return sprite(64, [px, arrow](float u, float v) { return edge(polygonDistance(u, v, arrow), px); });
}
RgbaImage arrowLeft() { return arrowIcon(true); }
RgbaImage arrowRight() { return arrowIcon(false); }

RgbaImage lockIcon() {
    const float px = 2.0f / 64 * 1.5f;
    return sprite(64, [px](float u, float v) {
        const float body = std::max(std::abs(u) - 0.55f, std::abs(v + 0.3f) - 0.42f);
        const float r = std::sqrt(u * u + (v - 0.18f) * (v - 0.18f));
        const float shackle = v > 0.1f ? std::abs(r - 0.36f) - 0.09f : std::abs(std::abs(u) - 0.36f) - 0.09f;
        const float hole = std::sqrt(u * u + (v + 0.28f) * (v + 0.28f)) - 0.1f;
        return std::max(edge(std::min(body, shackle), px) - edge(hole, px), 0.0f);
    });
}

// A pedal: a plate with rounded corners and ridges across it, the ridges a little see-through.
RgbaImage pedalPlate() {
    const int n = 64;
    const float px = 2.0f / n * 1.5f;
    return sprite(n, [px](float u, float v) {
        const float corner = 0.25f;
        const float qx = std::max(std::abs(u) - (0.92f - corner), 0.0f), qy = std::max(std::abs(v) - (0.95f - corner), 0.0f);
        const float plate = std::sqrt(qx * qx + qy * qy) - corner;
        const float ridge = std::abs(std::fmod(v + 2.0f, 0.3f) - 0.15f) < 0.05f && std::abs(u) < 0.62f ? 0.55f : 1.0f;
        return edge(plate, px) * ridge;
    });
}

struct Entry {
    const char* name;
    RgbaImage (*make)();
    bool tiles;
};
const Entry kEntries[] = {
    {"white", white, true}, {"tracks", tracks, true},  {"water", water, true},  {"road", road, true},
    {"rock", rock, true},   {"ground", ground, true},  {"dirt", dirt, true}, {"gravel", gravel, true},
    {"grass", grass, true},
    {"circle", circle, false}, {"wheel", wheel, false}, {"particle", particle, false},
    {"vehicle", vehicleMarker, false}, {"player", playerMarker, false}, {"target", targetMarker, false},
    {"point", circle, false},
    {"pause", pauseIcon, false}, {"camera", cameraIcon, false}, {"arrow_left", arrowLeft, false},
    {"arrow_right", arrowRight, false}, {"lock", lockIcon, false}, {"pedal", pedalPlate, false},
};

const Entry* entry(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return &e;
    return nullptr;
}

using Picture = std::shared_ptr<const RgbaImage>;
std::map<std::string, Picture, std::less<>>& madePictures() {
    static std::map<std::string, Picture, std::less<>> m;
    return m;
}
/// being made on worker threads (makeAhead)
std::map<std::string, std::shared_future<Picture>, std::less<>>& picturesAhead() {
    static std::map<std::string, std::shared_future<Picture>, std::less<>> m;
    return m;
}

}  // namespace

std::shared_ptr<const RgbaImage> ProceduralTextures::get(std::string_view name) {
    auto& made = madePictures();
    const Entry* e = entry(name);
    if (!e) return nullptr;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    Picture img;
    auto ahead = picturesAhead().find(name);
    if (ahead != picturesAhead().end()) {
        img = ahead->second.get();
        picturesAhead().erase(ahead);
    } else {
        img = std::make_shared<const RgbaImage>(e->make());
    }
    made.emplace(std::string(name), img);
    return img;
}

void ProceduralTextures::clearCache() {
    for (auto& [n, f] : picturesAhead()) f.wait();
    picturesAhead().clear();
    madePictures().clear();
}

void ProceduralTextures::makeAhead() {
#ifndef __EMSCRIPTEN__
    for (const Entry& e : kEntries) {
        if (madePictures().count(e.name) || picturesAhead().count(e.name)) continue;
        auto make = e.make;
        picturesAhead().emplace(e.name, std::async(std::launch::async, [make] {
                                            return std::make_shared<const RgbaImage>(make());
                                        }).share());
    }
#endif
}


const std::vector<std::string>& ProceduralTextures::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const Entry& e : kEntries)
            v.emplace_back(e.name);
        return v;
    }();
    return n;
}

bool ProceduralTextures::tiles(std::string_view name) {
    const Entry* e = entry(name);
    return e && e->tiles;
}

namespace {
/// Half the size each way, each texel made from the 2 × 2 it covers by `four`.
template <class Four>
RgbaImage halve(const RgbaImage& img, Four four) {
    RgbaImage out(std::max(1, img.width / 2), std::max(1, img.height / 2));
    for (int y = 0; y < out.height; ++y) {
        const int y0 = std::min(2 * y, img.height - 1), y1 = std::min(2 * y + 1, img.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, img.width - 1), x1 = std::min(2 * x + 1, img.width - 1);
            const std::uint8_t *a = img.at(x0, y0), *b = img.at(x1, y0), *c = img.at(x0, y1), *d = img.at(x1, y1);
            std::uint8_t* o = out.at(x, y);
            for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>(four(a[k], b[k], c[k], d[k]));
        }
    }
    return out;
}
}  // namespace

RgbaImage nextMipLevel(const RgbaImage& img) {
    return halve(img, [](int a, int b, int c, int d) { return (a + b + c + d + 2) / 4; });
}

RgbaImage nextMipLevelBlended(const RgbaImage& img) {
    // A blend halfway between two values as the driver rounds it: weight 128 of 256, plus a half.
    auto half = [](int a, int b) { return a + (((b - a) * 128 + 128) >> 8); };
    return halve(img, [&](int a, int b, int c, int d) { return half(half(a, b), half(c, d)); });
}

}  // namespace engine
