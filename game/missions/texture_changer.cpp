#include "game/missions/texture_changer.hpp"

#include "engine/terrain/terrain.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/terrain_brush.hpp"

namespace {
constexpr int kDugEarthLayer = 1;
}

void TextureChanger::start() {
    engine::Terrain* terrain = engine::Terrain::activeTerrain();
    tData = terrain ? terrain->terrainData() : nullptr;
    if (!tData) return;
    yRes = tData->alphamapHeight();
    xRes = tData->alphamapWidth();
    layers = tData->alphamapLayers();
    if (tex) craterData = tex->getPixels();
}

void TextureChanger::update() {
    if (!ExcavatorDiging::isdigg) return;
    PaintAt(ExcavatorDiging::hitPoint);
}

void TextureChanger::PaintAt(const glm::vec3& hitPoint) {
    if (!tData || !tex || craterData.empty()) return;
    const int w = tex->width(), h = tex->height();
    const BrushBlock b = placeBrush(hitPoint, tData->size(), xRes, yRes, w, h);
    if (b.empty()) return;
    // The alphamap as it was, kept at the first stroke: nothing else in the game paints, so that is the
    // map of before the first frame, and a level that paints nothing keeps no copy.
    if (saved.empty()) tData->getAlphamaps(0, 0, xRes, yRes, saved);
    tData->getAlphamaps(b.x, b.z, b.width, b.height, block_);
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            const float a = craterData[static_cast<size_t>(r + b.brushZ) * w + c + b.brushX].a;
            float* sample = block_.data() + (static_cast<size_t>(r) * b.width + c) * layers;
            for (int k = 0; k < layers; ++k) sample[k] += k == kDugEarthLayer ? a : -a;
        }
    tData->setAlphamaps(b.x, b.z, b.width, b.height, block_.data());
}

void TextureChanger::Restore() {
    if (tData && !saved.empty()) tData->setAlphamaps(0, 0, xRes, yRes, saved);
}

void TextureChanger::onApplicationQuit() { Restore(); }
