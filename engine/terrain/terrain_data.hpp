#pragma once
#include <cstddef>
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

    /// One write as the change blocks it touched: blocks bx0..bx1 along x and bz0..bz1 along z, both ends
    /// included, at the heights or alphamap version the write made.
    struct ChangeRect {
        unsigned long long version = 0;
        int bx0 = 0, bz0 = 0, bx1 = 0, bz1 = 0;
    };
    /// The writes made after a version, oldest first. The record keeps the last kChangeRecord writes or
    /// so: when a reader comes back from further away, `complete` is false and it must look at every
    /// block's version instead.
    struct Changes {
        const ChangeRect* first = nullptr;
        const ChangeRect* last = nullptr;
        bool complete = true;
        const ChangeRect* begin() const { return first; }
        const ChangeRect* end() const { return last; }
    };
    static constexpr size_t kChangeRecord = 4096;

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
    /// The height writes after `version` (a reader's last heightsVersion()).
    Changes heightChangesSince(unsigned long long version) const { return heightLog_.since(version); }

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
    /// The alphamap writes after `version` (a reader's last alphamapVersion()).
    Changes alphamapChangesSince(unsigned long long version) const { return alphaLog_.since(version); }

private:
    /// The recent writes, in version order; the oldest half goes when it grows past kChangeRecord.
    struct ChangeLog {
        std::vector<ChangeRect> rects;
        /// writes up to this version are no longer listed
        unsigned long long dropped = 0;
        void add(const ChangeRect& r);
        Changes since(unsigned long long version) const;
    };

    void checkBlock(const char* what, int xBase, int zBase, int width, int height, int mapW, int mapH) const;
    static void stamp(std::vector<unsigned long long>& stamps, ChangeLog& log, glm::ivec2 blocks, int xBase,
                      int zBase, int width, int height, unsigned long long version);

    int alphaWidth_, alphaHeight_, alphaLayers_;
    std::vector<float> alpha_;
    unsigned long long heightsVersion_ = 0, alphamapVersion_ = 0;
    std::uint64_t id_;
    glm::ivec2 heightBlocks_, alphaBlocks_;
    std::vector<unsigned long long> heightStamps_, alphaStamps_;
    ChangeLog heightLog_, alphaLog_;
};

}  // namespace engine
