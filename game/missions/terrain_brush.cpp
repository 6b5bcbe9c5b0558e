#include "game/missions/terrain_brush.hpp"

#include <algorithm>
#include <cmath>

namespace {
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN gives 0

/// The brush's centre sample along one axis, then the block's first sample and clipped extent.
void place(float world, float size, int res, int brush, int& start, int& extent, int& offset) {
    const float u = size > 0.0f ? clamp01(world / size) : 0.0f;
    const int p = static_cast<int>(u * static_cast<float>(res));  // truncation toward zero
    const int lo = brush / 2, hi = res - brush / 2;
    const int c = p < lo ? lo : (p > hi ? hi : p);
    const int first = c - brush / 2;
    start = std::max(first, 0);
    const int end = std::min(first + brush, res);
    extent = end - start;
    offset = start - first;
}
}  // namespace

BrushBlock placeBrush(const glm::vec3& hitPoint, const glm::vec3& terrainSize, int xRes, int yRes, int w, int h) {
    BrushBlock b;
    if (w <= 0 || h <= 0 || xRes <= 0 || yRes <= 0) return b;
    place(hitPoint.x, terrainSize.x, xRes, w, b.x, b.width, b.brushX);
    place(hitPoint.z, terrainSize.z, yRes, h, b.z, b.height, b.brushZ);
    return b;
}
