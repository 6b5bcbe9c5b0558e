#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/heightfield.hpp"

namespace engine {

/// A terrain's data: the heightmap (square, resolution samples per side, heights normalised to 0..1 of
/// size.y) and the alphamap (texture layer weights, width × height samples, each with `layers` weights).
/// Blocks are read and written row after row; a row runs along x, rows follow each other along z.
/// Heights and weights are kept within 0..1. Every height write reaches the terrain's collider at once.
/// A block that does not lie inside the map is a programming error (std::out_of_range); callers clip.
///
/// Writes are also tracked in change blocks of kChangeBlock × kChangeBlock samples (block (bx, bz) holds
/// samples bx·8.. along x and bz·8.. along z): each remembers the heights or alphamap version of the last
/// write that touched it, so a reader that keeps the versions it has seen (the renderer) redoes only what
/// changed. Small blocks keep a brush stroke's reach small: a crater in the middle of one of the
/// renderer's 32-cell patches touches no block its neighbours read.
class TerrainData : public Heightfield {
public:
    /// samples per side of a change block
    static constexpr int kChangeBlock = 8;

    TerrainData(int heightmapResolution, const glm::vec3& size, int alphamapWidth, int alphamapHeight,
                int alphamapLayers);

    /// Unique for the run (an address can be reused after a terrain is replaced).
    std::uint64_t id() const { return id_; }

    int heightmapResolution() const { return resolution(); }

    // Heights
    /// width × height samples from (xBase, zBase), row after row: out[r * width + c] is sample
    /// (xBase + c, zBase + r).
    void getHeights(int xBase, int zBase, int width, int height, std::vector<float>& out) const;
    std::vector<float> getHeights(int xBase, int zBase, int width, int height) const;
    /// Writes a block laid out as getHeights() returns it; values are kept within 0..1.
    void setHeights(int xBase, int zBase, int width, int height, const float* values);
    void setHeights(int xBase, int zBase, int width, int height, const std::vector<float>& values);
    /// Bumped by every height write.
    unsigned long long heightsVersion() const { return heightsVersion_; }
    /// Change blocks along x and z of the heightmap.
    glm::ivec2 heightBlocks() const { return heightBlocks_; }
    /// The heights version of the last write into block (bx, bz); 0 when none has touched it.
    unsigned long long heightsBlockVersion(int bx, int bz) const {
        return heightStamps_[static_cast<size_t>(bz) * heightBlocks_.x + bx];
    }

    // Alphamap
    int alphamapWidth() const { return alphaWidth_; }
    int alphamapHeight() const { return alphaHeight_; }
    int alphamapLayers() const { return alphaLayers_; }
    float alpha(int x, int z, int layer) const {
        return alpha_[(static_cast<size_t>(z) * alphaWidth_ + x) * alphaLayers_ + layer];
    }
    /// width × height × layers weights from (xBase, zBase): out[(r * width + c) * layers + k].
    void getAlphamaps(int xBase, int zBase, int width, int height, std::vector<float>& out) const;
    std::vector<float> getAlphamaps(int xBase, int zBase, int width, int height) const;
    void setAlphamaps(int xBase, int zBase, int width, int height, const float* values);
    void setAlphamaps(int xBase, int zBase, int width, int height, const std::vector<float>& values);
    unsigned long long alphamapVersion() const { return alphamapVersion_; }
    glm::ivec2 alphamapBlocks() const { return alphaBlocks_; }
    unsigned long long alphamapBlockVersion(int bx, int bz) const {
        return alphaStamps_[static_cast<size_t>(bz) * alphaBlocks_.x + bx];
    }

private:
    void checkBlock(const char* what, int xBase, int zBase, int width, int height, int mapW, int mapH) const;
    static void stamp(std::vector<unsigned long long>& stamps, glm::ivec2 blocks, int xBase, int zBase, int width,
                      int height, unsigned long long version);

    int alphaWidth_, alphaHeight_, alphaLayers_;
    std::vector<float> alpha_;
    unsigned long long heightsVersion_ = 0, alphamapVersion_ = 0;
    std::uint64_t id_;
    glm::ivec2 heightBlocks_, alphaBlocks_;
    std::vector<unsigned long long> heightStamps_, alphaStamps_;
};

}  // namespace engine
