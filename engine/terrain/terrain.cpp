/*
 * Turns a terrain's settings or loaded maps into the TerrainData that its collider and the height
 * queries share. awake() builds that data unless setTerrainData() has supplied it already, and
 * hands it to a TerrainCollider on the same object; enabling the terrain or replacing its data
 * hands it over again. Without a heightmap, build() fills the heights sample by sample from seeded
 * noise. A static handle remembers the terrain enabled last.
 */
#include "engine/terrain/terrain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"

namespace engine {
namespace {
constexpr int kMaxResolution = 4097;

// The unsigned casts make negative coordinates and seeds wrap modulo 2^32 instead of overflowing.
uint32_t hash(int32_t x, int32_t z, int32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(z) * 0xd8163841u ^
                 static_cast<uint32_t>(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

/// -1..1 at integer lattice points, smoothly between them.
float valueNoise(float x, float z, int seed) {
    // floor rather than a plain cast, which rounds towards zero: -0.25 belongs to cell -1 at
    // fraction 0.75.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    // The low 24 bits run from 0 to 16777215; divided by 8388607.5 they span 0..2, hence -1..1.
    auto at = [seed](int a, int b) { return static_cast<float>(hash(a, b, seed) & 0xffffff) / 8388607.5f - 1.0f; };
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth(x - fx), tz = smooth(z - fz);
    const float a = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx;
    const float b = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * tx;
    return a + (b - a) * tz;
}
}  // namespace

float Terrain::generatedHeight(int x, int z, int resolution, const glm::vec3& size, float flat, float amplitude,
                               float scale, int seed) {
    float h = flat;
    if (amplitude != 0.0f && scale > 0.0f) {
        // 513 samples bound 512 cells, so the last sample lies on the far edge. A resolution of 1
        // would divide by zero; build() passes at least 2.
        const float cells = static_cast<float>(resolution - 1);
        const float wx = x * size.x / cells / scale, wz = z * size.z / cells / scale;
        // Three octaves: hills, then smaller bumps on them.
        const float n = valueNoise(wx, wz, seed) * 0.6f + valueNoise(wx * 2.0f, wz * 2.0f, seed + 1) * 0.3f +
                        valueNoise(wx * 4.0f, wz * 4.0f, seed + 2) * 0.1f;
        // The octave weights add up to 1, so n stays within -1..1: flat 0.25 with amplitude 0.1
        // gives 0.15..0.35.
        h += amplitude * n;
    }
    return std::clamp(h, 0.0f, 1.0f);
}

void Terrain::awake() {
    if (!data_) build();
    handToCollider();
}

void Terrain::build() {
    int res = heightmap.empty() ? heightmapResolution : heightmap.resolution;
    if (res < 2 || res > kMaxResolution) {
        Log::write("terrain '" + gameObject().name + "': heightmap resolution " + std::to_string(res) +
                   " is outside 2.." + std::to_string(kMaxResolution) + ", using 513");
        res = 513;
    }
    glm::vec3 s = size;
    // Written as a negated test so that a NaN, for which every comparison is false, is replaced
    // too.
    if (!(s.x > 0 && s.y > 0 && s.z > 0)) {
        Log::write("terrain '" + gameObject().name + "': size must be positive, using 500 x 40 x 500");
        s = {500.0f, 40.0f, 500.0f};
    }
    int alphaW = std::clamp(alphamapResolution, 1, kMaxResolution), alphaH = alphaW;
    int layerCount = std::clamp(alphamapLayers, 1, 16);
    if (!alphamap.empty()) {
        alphaW = alphamap.width;
        alphaH = alphamap.height;
        layerCount = alphamap.layers;
    }
    auto d = std::make_shared<TerrainData>(res, s, alphaW, alphaH, layerCount);
    if (!heightmap.empty()) {
        d->setHeights(0, 0, res, res, *heightmap.heights);
    } else {
        std::vector<float> heights(static_cast<size_t>(res) * res);
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x)
                heights[static_cast<size_t>(z) * res + x] =
                    generatedHeight(x, z, res, s, flatHeight, noiseAmplitude, noiseScale, seed);
        d->setHeights(0, 0, res, res, heights);
    }
    // Without an alphamap the constructor's weights stay: all on the first layer.
    if (!alphamap.empty()) d->setAlphamaps(0, 0, alphaW, alphaH, alphamap.weights->data());
    data_ = std::move(d);
    // The data holds them now.
    heightmap.heights.reset();
    alphamap.weights.reset();
}

void Terrain::handToCollider() {
    if (auto* c = gameObject().getComponent<TerrainCollider>()) c->setHeightfield(data_);
}

void Terrain::setTerrainData(std::shared_ptr<TerrainData> d) {
    data_ = std::move(d);
    handToCollider();
}

void Terrain::onEnable() {
    active_ = this;
    handToCollider();
}

void Terrain::onDisable() {
    // Only the current holder clears the handle: after enabling A then B, disabling A leaves B
    // active.
    if (active_.get() == this) active_.reset();
}

void Terrain::onDestroy() {
    if (active_.get() == this) active_.reset();
}

float Terrain::sampleHeight(const glm::vec3& world) const {
    if (!data_) return transform().position().y;
    const glm::vec3 corner = transform().position();
    const int res = data_->resolution();
    const float cells = static_cast<float>(res - 1);
    const float u = std::clamp((world.x - corner.x) / data_->size().x, 0.0f, 1.0f) * cells;
    const float v = std::clamp((world.z - corner.z) / data_->size().z, 0.0f, 1.0f) * cells;
    // At the far edge u is res - 1, which has no right-hand neighbour. Stepping back one cell
    // keeps x0 + 1 inside the map: with 513 samples, u = 512 gives x0 = 511 and tx = 1.
    const int x0 = std::min(static_cast<int>(u), res - 2), z0 = std::min(static_cast<int>(v), res - 2);
    const float tx = u - x0, tz = v - z0;
    const float a = data_->height(x0, z0) + (data_->height(x0 + 1, z0) - data_->height(x0, z0)) * tx;
    const float b = data_->height(x0, z0 + 1) + (data_->height(x0 + 1, z0 + 1) - data_->height(x0, z0 + 1)) * tx;
    // Only the object's position counts, not its rotation or scale. A blended height of 0.25 with
    // size.y 40 lies 10 m above the corner.
    return corner.y + (a + (b - a) * tz) * data_->size().y;
}

}  // namespace engine
