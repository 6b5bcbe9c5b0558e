/*
 * Stores a terrain's heights and layer weights and records which parts each write touched. Every
 * read and write first passes checkBlock(); a non-empty write then clamps its values, raises the
 * version of its map, and has stamp() mark the touched change blocks and log the rectangle.
 * Readers compare versions, then ask the log for the newer rectangles, or go through the block
 * stamps when the log no longer reaches back far enough. Height writes also send a notification,
 * as the last step.
 */
#include "engine/terrain/terrain_data.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace engine {
namespace {
/// 0..1; a NaN becomes 0, so that nothing unreadable reaches the collider or the renderer.
inline float unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
// Atomic, so terrains constructed on different threads still get different ids. Counting starts at
// 1.
std::atomic<std::uint64_t> g_nextId{1};
// Rounds up so that a partly filled block at the edge counts: 513 samples give (513 + 7) / 8 = 65
// blocks, the last one holding a single sample.
glm::ivec2 blocksFor(int w, int h) {
    return {(w + TerrainData::kChangeBlock - 1) / TerrainData::kChangeBlock,
            (h + TerrainData::kChangeBlock - 1) / TerrainData::kChangeBlock};
}
}  // namespace

TerrainData::TerrainData(int heightmapResolution, const glm::vec3& size, int alphamapWidth, int alphamapHeight,
                         int alphamapLayers)
    : Heightfield(heightmapResolution, size),
      alphaWidth_(alphamapWidth),
      alphaHeight_(alphamapHeight),
      alphaLayers_(alphamapLayers),
      id_(g_nextId++) {
    // Tested before the sizes are used: a negative one cast to size_t would ask for an enormous
    // array.
    if (alphamapWidth < 1 || alphamapHeight < 1 || alphamapLayers < 1)
        throw std::invalid_argument("an alphamap needs at least 1 sample and 1 layer");
    heightBlocks_ = blocksFor(resolution(), resolution());
    alphaBlocks_ = blocksFor(alphaWidth_, alphaHeight_);
    // Stamp 0 means never written. The first write makes version 1, and the constructor's own fill
    // of the weights does not count as a write.
    heightStamps_.assign(static_cast<size_t>(heightBlocks_.x) * heightBlocks_.y, 0);
    alphaStamps_.assign(static_cast<size_t>(alphaBlocks_.x) * alphaBlocks_.y, 0);
    alpha_.assign(static_cast<size_t>(alphaWidth_) * alphaHeight_ * alphaLayers_, 0.0f);
    // Everything starts on the first layer.
    for (size_t i = 0; i < alpha_.size(); i += alphaLayers_) alpha_[i] = 1.0f;
}

void TerrainData::checkBlock(const char* what, int xBase, int zBase, int width, int height, int mapW,
                             int mapH) const {
    // Compares against mapW - width because xBase + width could overflow; with negatives already
    // refused, the subtraction cannot. A block 10 wide in a map of 513 may start at 503 at most.
    // An empty block may start right at the edge.
    if (xBase < 0 || zBase < 0 || width < 0 || height < 0 || xBase > mapW - width || zBase > mapH - height)
        throw std::out_of_range(std::string(what) + " block at (" + std::to_string(xBase) + ", " +
                                std::to_string(zBase) + ") of " + std::to_string(width) + " x " +
                                std::to_string(height) + " does not fit a " + std::to_string(mapW) + " x " +
                                std::to_string(mapH) + " map");
}

void TerrainData::getHeights(int xBase, int zBase, int width, int height, std::vector<float>& out) const {
    checkBlock("height", xBase, zBase, width, height, resolution(), resolution());
    const int res = resolution();
    // A block of full width must start at x = 0 to pass the check, so its rows are contiguous and
    // one copy does.
    if (width == res) {
        const float* from = heights() + static_cast<size_t>(zBase) * res;
        out.assign(from, from + static_cast<size_t>(width) * height);
        return;
    }
    out.resize(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r)
        std::copy_n(heights() + static_cast<size_t>(zBase + r) * res + xBase, width, out.data() + static_cast<size_t>(r) * width);
}

std::vector<float> TerrainData::getHeights(int xBase, int zBase, int width, int height) const {
    std::vector<float> out;
    getHeights(xBase, zBase, width, height, out);
    return out;
}

void TerrainData::setHeights(int xBase, int zBase, int width, int height, const float* values) {
    checkBlock("height", xBase, zBase, width, height, resolution(), resolution());
    // An empty block must not raise the version, and stamp(), which works out the last sample as
    // base + size - 1, expects at least one sample each way.
    if (width == 0 || height == 0) return;
    const int res = resolution();
    float* map = mutableHeights();
    for (int r = 0; r < height; ++r) {
        float* row = map + static_cast<size_t>(zBase + r) * res + xBase;
        const float* in = values + static_cast<size_t>(r) * width;
        for (int c = 0; c < width; ++c) row[c] = unit(in[c]);
    }
    // The version goes up first because the stamps and the log carry the new number. The
    // notification comes last, so whoever it reaches finds samples, version and stamps already up
    // to date.
    ++heightsVersion_;
    stamp(heightStamps_, heightLog_, heightBlocks_, xBase, zBase, width, height, heightsVersion_);
    notifyHeightsChanged(xBase, zBase, width, height);
}

void TerrainData::setHeights(int xBase, int zBase, int width, int height, const std::vector<float>& values) {
    // Negative sizes count as 0 here so that the cast cannot wrap; with an empty vector they get
    // past this test and checkBlock() refuses them.
    if (values.size() != static_cast<size_t>(std::max(width, 0)) * std::max(height, 0))
        throw std::invalid_argument("height block holds " + std::to_string(values.size()) + " values, not " +
                                    std::to_string(width) + " x " + std::to_string(height));
    setHeights(xBase, zBase, width, height, values.data());
}

void TerrainData::getAlphamaps(int xBase, int zBase, int width, int height, std::vector<float>& out) const {
    checkBlock("alphamap", xBase, zBase, width, height, alphaWidth_, alphaHeight_);
    // Counted in floats, not samples: each sample stores its layer weights side by side, so 10
    // samples of 2 layers take 20.
    const size_t rowLen = static_cast<size_t>(width) * alphaLayers_;
    if (width == alphaWidth_) {
        // Whole rows lie end to end: one copy, with nothing zeroed first.
        const float* from = alpha_.data() + static_cast<size_t>(zBase) * rowLen;
        out.assign(from, from + rowLen * height);
        return;
    }
    out.resize(rowLen * height);
    for (int r = 0; r < height; ++r)
        std::copy_n(alpha_.data() + (static_cast<size_t>(zBase + r) * alphaWidth_ + xBase) * alphaLayers_, rowLen,
                    out.data() + r * rowLen);
}

std::vector<float> TerrainData::getAlphamaps(int xBase, int zBase, int width, int height) const {
    std::vector<float> out;
    getAlphamaps(xBase, zBase, width, height, out);
    return out;
}

void TerrainData::setAlphamaps(int xBase, int zBase, int width, int height, const float* values) {
    checkBlock("alphamap", xBase, zBase, width, height, alphaWidth_, alphaHeight_);
    if (width == 0 || height == 0) return;
    const size_t rowLen = static_cast<size_t>(width) * alphaLayers_;
    for (int r = 0; r < height; ++r) {
        float* row = alpha_.data() + (static_cast<size_t>(zBase + r) * alphaWidth_ + xBase) * alphaLayers_;
        const float* in = values + r * rowLen;
        for (size_t i = 0; i < rowLen; ++i) row[i] = unit(in[i]);
    }
    // Readers learn of new weights through the version and stamps alone; unlike a height write,
    // this sends no notification.
    ++alphamapVersion_;
    stamp(alphaStamps_, alphaLog_, alphaBlocks_, xBase, zBase, width, height, alphamapVersion_);
}

void TerrainData::stamp(std::vector<unsigned long long>& stamps, ChangeLog& log, glm::ivec2 blocks, int xBase,
                        int zBase, int width, int height, unsigned long long version) {
    // Both ends are inclusive: a write at xBase 6 of width 4 covers samples 6..9 and so touches
    // blocks 0 and 1.
    const int bx0 = xBase / kChangeBlock, bx1 = (xBase + width - 1) / kChangeBlock;
    const int bz0 = zBase / kChangeBlock, bz1 = (zBase + height - 1) / kChangeBlock;
    for (int bz = bz0; bz <= bz1; ++bz)
        for (int bx = bx0; bx <= bx1; ++bx) stamps[static_cast<size_t>(bz) * blocks.x + bx] = version;
    log.add({version, bx0, bz0, bx1, bz1});
}

// Dropping half the list at once, rather than one entry per write, keeps the cost of shifting the
// rest rare. With 4096 entries the oldest 2048 go, and the version of the last of them must be
// read before the erase.
void TerrainData::ChangeLog::add(const ChangeRect& r) {
    if (rects.size() >= kChangeRecord) {
        const size_t half = rects.size() / 2;
        dropped = rects[half - 1].version;
        rects.erase(rects.begin(), rects.begin() + static_cast<std::ptrdiff_t>(half));
    }
    rects.push_back(r);
}

// If writes up to version 2048 were dropped, a reader at 2048 has missed nothing and gets a
// complete list, while one at 2047 lacks write 2048 and gets complete = false.
TerrainData::Changes TerrainData::ChangeLog::since(unsigned long long version) const {
    Changes c;
    c.complete = version >= dropped;
    // The binary search relies on versions rising from entry to entry, which holds because each
    // write raises its map's version before logging.
    auto it = std::upper_bound(rects.begin(), rects.end(), version,
                               [](unsigned long long v, const ChangeRect& r) { return v < r.version; });
    // These pointers lead into the log's own vector, so the result is valid only until the next
    // write to the same map.
    c.first = rects.data() + (it - rects.begin());
    c.last = rects.data() + rects.size();
    return c;
}

void TerrainData::setAlphamaps(int xBase, int zBase, int width, int height, const std::vector<float>& values) {
    if (values.size() != static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * alphaLayers_)
        throw std::invalid_argument("alphamap block holds " + std::to_string(values.size()) + " values, not " +
                                    std::to_string(width) + " x " + std::to_string(height) + " x " +
                                    std::to_string(alphaLayers_));
    setAlphamaps(xBase, zBase, width, height, values.data());
}

}  // namespace engine
