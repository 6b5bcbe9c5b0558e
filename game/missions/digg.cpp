#include "game/missions/digg.hpp"

#include "engine/core/log.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/terrain_brush.hpp"

void Digg::start() {
    engine::Terrain* terrain = engine::Terrain::activeTerrain();
    tData = terrain ? terrain->terrainData() : nullptr;
    if (!tData) return;
    xRes = yRes = tData->heightmapResolution();
    if (DiggTexture) craterData = DiggTexture->getPixels();
}

void Digg::update() {
    if (!ExcavatorDiging::isdigg) return;
    engine::Log::write("isdig : True");
    DiggAt(ExcavatorDiging::hitPoint);
}

void Digg::DiggAt(const glm::vec3& hitPoint) {
    if (!tData || !DiggTexture || craterData.empty()) return;
    const int w = DiggTexture->width(), h = DiggTexture->height();
    const BrushBlock b = placeBrush(hitPoint, tData->size(), xRes, yRes, w, h);
    if (b.empty()) return;
    // The map as it was, kept at the first stamp: nothing else in the game writes the heights, so that is
    // the map of before the first frame, and a level that digs nothing keeps no copy.
    if (saved.empty()) tData->getHeights(0, 0, xRes, yRes, saved);
    tData->getHeights(b.x, b.z, b.width, b.height, block_);
    for (int r = 0; r < b.height; ++r) {
        float* row = block_.data() + static_cast<size_t>(r) * b.width;
        const engine::Color* brush = craterData.data() + static_cast<size_t>(r + b.brushZ) * w + b.brushX;
        for (int c = 0; c < b.width; ++c) row[c] -= brush[c].a * DepthofDigg;
    }
    tData->setHeights(b.x, b.z, b.width, b.height, block_.data());
}

void Digg::Restore() {
    if (!tData) {
        engine::Log::write("ni set hua");
        return;
    }
    if (!saved.empty()) tData->setHeights(0, 0, xRes, yRes, saved);
}

void Digg::onDisable() { Restore(); }
void Digg::onApplicationQuit() { Restore(); }
