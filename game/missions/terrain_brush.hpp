#pragma once
#include <glm/glm.hpp>

/// Where a brush of w × h samples lands on a map of xRes × yRes samples for a dig point: centred on
/// the sample under the point (the terrain's corner at the world origin), kept inside the map, and
/// clipped at its far edge where an odd size would reach one sample past it.
struct BrushBlock {
    /// First sample of the block in the map, and its size after clipping.
    int x = 0, z = 0, width = 0, height = 0;
    /// The brush pixel that lands on (x, z).
    int brushX = 0, brushZ = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

BrushBlock placeBrush(const glm::vec3& hitPoint, const glm::vec3& terrainSize, int xRes, int yRes, int w, int h);
