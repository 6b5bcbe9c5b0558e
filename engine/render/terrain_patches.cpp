/*
 * Cuts a heightmap into patches, measures how far each one's coarser grids stray from the heights,
 * and picks what to draw and what to send to the GPU. The constructor measures every patch and
 * builds a quadtree over their bounds; refresh() then follows the terrain's change record,
 * measures touched patches again and logs them in the rebuild list. select() walks the tree for a
 * view, and vertices() lays out points in the order that shapeFor()'s indices expect.
 * TerrainUploads::plan() reads the rebuild list, so a height edit reaches it only after refresh().
 */
#include "engine/render/terrain_patches.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "engine/render/frustum.hpp"

namespace engine {
namespace {

/// Where a level's vertices lie along a patch side of `cells` cells: every step-th sample and the last.
std::vector<int> levelSamples(int cells, int level) {
    // For 20 cells at level 3 the step is 8 and the samples are 0, 8, 16, 20: the last gap is
    // shorter. Stopping before `cells` keeps the end from being listed twice when the step divides
    // it.
    const int step = 1 << level;
    std::vector<int> s;
    for (int i = 0; i < cells; i += step)
        s.push_back(i);
    s.push_back(cells);
    return s;
}

/// Appends a triangle wound so that it faces `outward` (cross(b - a, c - a) along it), judged on a
/// stand-in grid one unit per cell with the skirt a unit below.
void addTriangle(std::vector<std::uint32_t>& out, const glm::vec3* ref, std::uint32_t a, std::uint32_t b,
                 std::uint32_t c, const glm::vec3& outward) {
    // Only the sign counts, so callers may give the corners in either order and `outward` need not
    // be the exact normal.
    if (glm::dot(glm::cross(ref[b] - ref[a], ref[c] - ref[a]), outward) < 0.0f) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

}  // namespace

TerrainPatches::TerrainPatches(std::shared_ptr<const TerrainData> data) : data_(std::move(data)) {
    // Counting from 1 leaves 0 for a TerrainUploads that has seen no patches yet; the atomic keeps
    // ids distinct when terrains are made on several threads.
    static std::atomic<std::uint64_t> next{1};
    id_ = next++;
    const int cells = data_->resolution() - 1;
    // Rounds up: 100 cells make 4 patches a side, the last one 4 cells wide. A map thus has at
    // most four patch shapes: full, narrow along x, narrow along z, or both.
    const int n = (cells + kPatchCells - 1) / kPatchCells;
    count_ = {n, n};
    patches_.resize(static_cast<size_t>(n) * n);
    for (int pz = 0; pz < n; ++pz)
        for (int px = 0; px < n; ++px) {
            Patch& p = patches_[static_cast<size_t>(pz) * n + px];
            p.x0 = px * kPatchCells;
            p.z0 = pz * kPatchCells;
            p.cellsX = std::min(kPatchCells, cells - p.x0);
            p.cellsZ = std::min(kPatchCells, cells - p.z0);
            // shapeFor() may add to shapes_, so it is called in this serial loop and not from
            // build(), which can run on several threads.
            p.shape = shapeFor(p.cellsX, p.cellsZ);
            p.version = 1;
            p.built = newestStamp(p);
        }
    buildAll();
    seenHeights_ = data_->heightsVersion();
    // The tree has to wait for buildAll(), because its leaves copy the patches' bounds.
    leafOf_.assign(patches_.size(), -1);
    int span = 1;
    while (span < n) span *= 2;
    nodes_.reserve(patches_.size() * 2);
    makeNode(0, 0, span, -1);
}

void TerrainPatches::buildAll() {
#ifndef __EMSCRIPTEN__
    // A level's whole map is made before its first frame: shared among a few threads, each patch on one
    // (they only read the heights and write their own patch).
    const unsigned workers = std::min(8u, std::thread::hardware_concurrency());
    // hardware_concurrency() may return 0 when it cannot tell, which also ends in the serial loop
    // below. Otherwise thread w takes patches w, w + workers and so on, so no two threads write
    // the same one.
    if (patches_.size() >= 64 && workers > 1) {
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([this, w, workers] {
                for (size_t i = w; i < patches_.size(); i += workers) build(patches_[i]);
            });
        for (std::thread& t : threads) t.join();
        return;
    }
#endif
    for (Patch& p : patches_) build(p);
}

// Adds the node for a square of span × span patches and everything under it, and returns its
// index, or -1 when the square starts off the map. The span is a power of two, so a map 5 patches
// wide gets a root of 8 and some quarters stay empty.
int TerrainPatches::makeNode(int px, int pz, int span, int parent) {
    if (px >= count_.x || pz >= count_.y) return -1;
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    nodes_[static_cast<size_t>(id)].parent = parent;
    if (span == 1) {
        const int i = pz * count_.x + px;
        nodes_[static_cast<size_t>(id)].patch = i;
        leafOf_[static_cast<size_t>(i)] = id;
    } else {
        const int h = span / 2;
        // These calls append to nodes_ and may move its storage, so the node is reached by index
        // again afterwards instead of through a reference kept across them.
        const int kids[4] = {makeNode(px, pz, h, id), makeNode(px + h, pz, h, id), makeNode(px, pz + h, h, id),
                             makeNode(px + h, pz + h, h, id)};
        for (int k = 0; k < 4; ++k)
            nodes_[static_cast<size_t>(id)].child[k] = kids[k];
    }
    // The children are complete by now, so their bounds can be joined.
    growBounds(id);
    return id;
}

void TerrainPatches::growBounds(int id) {
    Node& nd = nodes_[static_cast<size_t>(id)];
    if (nd.patch >= 0) {
        nd.min = patches_[static_cast<size_t>(nd.patch)].min;
        nd.max = patches_[static_cast<size_t>(nd.patch)].max;
        return;
    }
    // The first child replaces the old bounds instead of widening them, so a node can shrink again
    // when a hill is dug away. The children must be up to date first, which is why rebuilds climb
    // from the leaf.
    bool any = false;
    for (int c : nd.child) {
        if (c < 0) continue;
        const Node& k = nodes_[static_cast<size_t>(c)];
        nd.min = any ? glm::min(nd.min, k.min) : k.min;
        nd.max = any ? glm::max(nd.max, k.max) : k.max;
        any = true;
    }
}

// Finds the index list for a patch size or makes it. Patches of one size share the list, since it
// holds only vertex numbers and no heights.
int TerrainPatches::shapeFor(int cx, int cz) {
    for (size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].cellsX == cx && shapes_[i].cellsZ == cz) return static_cast<int>(i);
    Shape s;
    s.cellsX = cx;
    s.cellsZ = cz;
    const std::uint32_t rowLen = static_cast<std::uint32_t>(cx + 1);
    const std::uint32_t grid = rowLen * static_cast<std::uint32_t>(cz + 1);
    auto at = [rowLen](int i, int j) { return static_cast<std::uint32_t>(j) * rowLen + static_cast<std::uint32_t>(i); };
    // The skirt's four sides follow the grid in the order south, north, west, east. For 32 × 32
    // cells the grid takes 0..1088 and the sides start at 1089, 1122, 1155 and 1188, 1221 vertices
    // in all. vertices() writes the same layout, so the two must change together.
    auto south = [grid](int i) { return grid + static_cast<std::uint32_t>(i); };
    auto north = [grid, rowLen](int i) { return grid + rowLen + static_cast<std::uint32_t>(i); };
    auto west = [grid, rowLen](int j) { return grid + 2 * rowLen + static_cast<std::uint32_t>(j); };
    auto east = [grid, rowLen, cz](int j) {
        return grid + 2 * rowLen + static_cast<std::uint32_t>(cz + 1) + static_cast<std::uint32_t>(j);
    };
    // The stand-in positions the winding is judged on.
    std::vector<glm::vec3> ref(grid + 2 * rowLen + 2 * static_cast<size_t>(cz + 1));
    // Heights move points only along y and the skirt stays below its edge, so the winding judged
    // on this flat grid holds for real ground too.
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i)
            ref[at(i, j)] = {static_cast<float>(i), 0.0f, static_cast<float>(j)};
    for (int i = 0; i <= cx; ++i) {
        ref[south(i)] = {static_cast<float>(i), -1.0f, 0.0f};
        ref[north(i)] = {static_cast<float>(i), -1.0f, static_cast<float>(cz)};
    }
    for (int j = 0; j <= cz; ++j) {
        ref[west(j)] = {0.0f, -1.0f, static_cast<float>(j)};
        ref[east(j)] = {static_cast<float>(cx), -1.0f, static_cast<float>(j)};
    }
    auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const glm::vec3& out) {
        // a-b along the top edge, c and d under b and a
        addTriangle(s.indices, ref.data(), a, b, d, out);
        addTriangle(s.indices, ref.data(), b, c, d, out);
    };
    for (int level = 0; level < kLevels; ++level) {
        s.first[level] = static_cast<int>(s.indices.size());
        const std::vector<int> cols = levelSamples(cx, level), rows = levelSamples(cz, level);
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            for (size_t c = 0; c + 1 < cols.size(); ++c) {
                const std::uint32_t p00 = at(cols[c], rows[r]), p10 = at(cols[c + 1], rows[r]);
                const std::uint32_t p01 = at(cols[c], rows[r + 1]), p11 = at(cols[c + 1], rows[r + 1]);
                // The diagonal runs from p01 to p10. build() measures its errors on this same
                // split, so turning it here would make them wrong.
                addTriangle(s.indices, ref.data(), p00, p01, p10, {0, 1, 0});
                addTriangle(s.indices, ref.data(), p10, p01, p11, {0, 1, 0});
            }
        // The walls use this level's own columns and rows, so their top edge meets the surface
        // drawn at that level; skirt vertices in between go unused.
        for (size_t c = 0; c + 1 < cols.size(); ++c) {
            const int i0 = cols[c], i1 = cols[c + 1];
            quad(at(i0, 0), at(i1, 0), south(i1), south(i0), {0, 0, -1});
            quad(at(i0, cz), at(i1, cz), north(i1), north(i0), {0, 0, 1});
        }
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const int j0 = rows[r], j1 = rows[r + 1];
            quad(at(0, j0), at(0, j1), west(j1), west(j0), {-1, 0, 0});
            quad(at(cx, j0), at(cx, j1), east(j1), east(j0), {1, 0, 0});
        }
        // A full patch at level 5 is one cell: 2 triangles on top and 8 in the skirt, 30 indices.
        // At level 0 it is 2304 triangles.
        s.count[level] = static_cast<int>(s.indices.size()) - s.first[level];
    }
    shapes_.push_back(std::move(s));
    return static_cast<int>(shapes_.size()) - 1;
}

// Measures a patch's errors, skirt and bounds from the current heights. It writes only to `p` and
// leaves `built` and `version` to the caller, which lets buildAll() run it on several threads.
void TerrainPatches::build(Patch& p) const {
    const TerrainData& d = *data_;
    const int res = d.resolution();
    const glm::vec3 size = d.size();
    const float cell = 1.0f / static_cast<float>(res - 1);
    const float cellX = size.x * cell, cellZ = size.z * cell;
    auto h = [&](int x, int z) { return d.height(std::clamp(x, 0, res - 1), std::clamp(z, 0, res - 1)); };
    const int cx = p.cellsX, cz = p.cellsZ;

    // For heights within 0..1 the first sample replaces both ends; size.y turns them into metres
    // further down.
    float lo = 1.0f, hi = 0.0f;
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i) {
            const float y = h(p.x0 + i, p.z0 + j);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }

    // How far each level's triangles stray from the samples they skip.
    p.error[0] = 0.0f;
    for (int level = 1; level < kLevels; ++level) {
        const std::vector<int> cols = levelSamples(cx, level), rows = levelSamples(cz, level);
        float worst = 0.0f;
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            for (size_t c = 0; c + 1 < cols.size(); ++c) {
                const int i0 = cols[c], i1 = cols[c + 1], j0 = rows[r], j1 = rows[r + 1];
                const float h00 = h(p.x0 + i0, p.z0 + j0), h10 = h(p.x0 + i1, p.z0 + j0);
                const float h01 = h(p.x0 + i0, p.z0 + j1), h11 = h(p.x0 + i1, p.z0 + j1);
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i) {
                        // The samples in a level's list strictly increase, so neither divisor is
                        // zero.
                        const float u = static_cast<float>(i - i0) / static_cast<float>(i1 - i0);
                        const float v = static_cast<float>(j - j0) / static_cast<float>(j1 - j0);
                        // The same split as the triangles: the diagonal runs from (0, 1) to (1, 0).
                        const float approx = u + v <= 1.0f ? h00 + u * (h10 - h00) + v * (h01 - h00)
                                                           : h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
                        // With corners h10 = 0.2 and h01 = 0.4, the cell's middle lies on the
                        // diagonal at 0.3. A sample of 0.35 there strays by 0.05, which is 5 m on
                        // a terrain 100 m high.
                        worst = std::max(worst, std::abs(h(p.x0 + i, p.z0 + j) - approx));
                    }
            }
        p.error[level] = worst * size.y;
    }

    // Neighbours' edges interpolate the same edge samples, so a skirt as deep as the patch's own height
    // range (and a little) covers any crack between them.
    p.skirt = (hi - lo) * size.y + 0.5f;
    // The lower bound takes in the skirt, so culling does not drop a patch of which only the skirt
    // is in view.
    p.min = {static_cast<float>(p.x0) * cellX, lo * size.y - p.skirt, static_cast<float>(p.z0) * cellZ};
    p.max = {static_cast<float>(p.x0 + cx) * cellX, hi * size.y, static_cast<float>(p.z0 + cz) * cellZ};
}

// Resizes and overwrites `out`, so one buffer can serve many patches. Heights are read as they are
// now but the skirt's depth comes from the last build(), so after an edit refresh() goes first.
void TerrainPatches::vertices(int index, std::vector<MeshVertex>& out) const {
    const Patch& p = patches_[static_cast<size_t>(index)];
    const TerrainData& d = *data_;
    const int res = d.resolution();
    const glm::vec3 size = d.size();
    const float cell = 1.0f / static_cast<float>(res - 1);
    const float cellX = size.x * cell, cellZ = size.z * cell;
    auto h = [&](int x, int z) { return d.height(x, z); };
    const int cx = p.cellsX, cz = p.cellsZ;
    const size_t rowLen = static_cast<size_t>(cx + 1);
    const size_t grid = rowLen * static_cast<size_t>(cz + 1);
    out.resize(grid + 2 * rowLen + 2 * static_cast<size_t>(cz + 1));
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i) {
            const int x = p.x0 + i, z = p.z0 + j;
            // Slopes by central differences (one-sided at the map's edges), in metres per metre.
            const int xl = std::max(x - 1, 0), xr = std::min(x + 1, res - 1);
            const int zl = std::max(z - 1, 0), zr = std::min(z + 1, res - 1);
            // Heights 0.10 and 0.14 on either side, size.y = 50 and cells of 2 m give 0.04 * 50 /
            // 4 = 0.5. At the map's edge the distance is one cell, not two.
            const float dx = (h(xr, z) - h(xl, z)) * size.y / (static_cast<float>(xr - xl) * cellX);
            const float dz = (h(x, zr) - h(x, zl)) * size.y / (static_cast<float>(zr - zl) * cellZ);
            MeshVertex& v = out[static_cast<size_t>(j) * rowLen + static_cast<size_t>(i)];
            v.position = {static_cast<float>(x) * cellX, h(x, z) * size.y, static_cast<float>(z) * cellZ};
            // A surface y = f(x, z) has the normal (-dx, 1, -dz). Patches that meet at an edge
            // read the same samples for it, so the shading shows no seam there.
            v.normal = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
            v.uv = {static_cast<float>(x) * cell, static_cast<float>(z) * cell};
        }
    // The skirt vertex keeps the normal and texture coordinates of the edge vertex above it, so it
    // is shaded alike. The grid has to be filled before this copies from it.
    auto hang = [&](size_t to, int i, int j) {
        MeshVertex v = out[static_cast<size_t>(j) * rowLen + static_cast<size_t>(i)];
        v.position.y -= p.skirt;
        out[to] = v;
    };
    for (int i = 0; i <= cx; ++i) {
        hang(grid + static_cast<size_t>(i), i, 0);
        hang(grid + rowLen + static_cast<size_t>(i), i, cz);
    }
    for (int j = 0; j <= cz; ++j) {
        hang(grid + 2 * rowLen + static_cast<size_t>(j), 0, j);
        hang(grid + 2 * rowLen + static_cast<size_t>(cz + 1) + static_cast<size_t>(j), cx, j);
    }
}

// The highest version among the change blocks that hold a sample the patch reads. A block can
// reach past the patch, so a write just outside may also raise it.
unsigned long long TerrainPatches::newestStamp(const Patch& p) const {
    const TerrainData& d = *data_;
    const int res = d.resolution();
    const int b = TerrainData::kChangeBlock;
    const glm::ivec2 blocks = d.heightBlocks();
    // The normals read one sample beyond the patch on every side.
    const int bx0 = std::max(p.x0 - 1, 0) / b, bx1 = std::min(p.x0 + p.cellsX + 1, res - 1) / b;
    const int bz0 = std::max(p.z0 - 1, 0) / b, bz1 = std::min(p.z0 + p.cellsZ + 1, res - 1) / b;
    unsigned long long newest = 0;
    for (int bz = bz0; bz <= std::min(bz1, blocks.y - 1); ++bz)
        for (int bx = bx0; bx <= std::min(bx1, blocks.x - 1); ++bx)
            newest = std::max(newest, d.heightsBlockVersion(bx, bz));
    return newest;
}

bool TerrainPatches::rebuildIfChanged(int i) {
    Patch& p = patches_[static_cast<size_t>(i)];
    const unsigned long long s = newestStamp(p);
    // This makes repeated calls cheap: when two change rectangles cover one patch, the second
    // finds the stamp already recorded and does nothing.
    if (s <= p.built) return false;
    build(p);
    p.built = s;
    ++p.version;
    // The bounds up the tree follow the new heights.
    for (int n = leafOf_[static_cast<size_t>(i)]; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
        growBounds(n);
    // Drops the older half and moves the base up by as much, so an entry's number stays the same:
    // at 4096 entries, 2048 go and old index 3000 becomes 952. A reader left behind the base has
    // to check every patch.
    if (rebuilt_.size() >= std::max<size_t>(4096, 2 * patches_.size())) {
        const size_t half = rebuilt_.size() / 2;
        rebuilt_.erase(rebuilt_.begin(), rebuilt_.begin() + static_cast<std::ptrdiff_t>(half));
        rebuiltBase_ += half;
    }
    rebuilt_.push_back(i);
    return true;
}

int TerrainPatches::refresh() {
    const TerrainData& d = *data_;
    if (d.heightsVersion() == seenHeights_) return 0;
    const TerrainData::Changes changes = d.heightChangesSince(seenHeights_);
    // Moved on only after the changes since the old value were fetched; the other way round they
    // would be missed.
    seenHeights_ = d.heightsVersion();
    int rebuilt = 0;
    if (!changes.complete) {
        // Too much was written since the last look for the record to tell: look at every patch.
        for (size_t i = 0; i < patches_.size(); ++i)
            rebuilt += rebuildIfChanged(static_cast<int>(i));
        return rebuilt;
    }
    // The patches that read a sample of the written blocks: a patch reads its own samples and one more on
    // every side (its normals). Rounding the ends outwards only adds patches the version test turns down.
    const int b = TerrainData::kChangeBlock;
    for (const TerrainData::ChangeRect& r : changes) {
        // A patch reads up to 33 samples past its first. If the first written sample is 96, (96 -
        // 33) / 32 = 1 and the range starts at patch 1, though that one reads only up to 65.
        const int px0 = std::max(0, (r.bx0 * b - kPatchCells - 1) / kPatchCells);
        const int pz0 = std::max(0, (r.bz0 * b - kPatchCells - 1) / kPatchCells);
        // The first sample past the blocks counts as well: if they end at 63, 64 / 32 = 2 takes in
        // patch 2, whose normals read sample 63.
        const int px1 = std::min(count_.x - 1, ((r.bx1 + 1) * b) / kPatchCells);
        const int pz1 = std::min(count_.y - 1, ((r.bz1 + 1) * b) / kPatchCells);
        for (int pz = pz0; pz <= pz1; ++pz)
            for (int px = px0; px <= px1; ++px)
                rebuilt += rebuildIfChanged(pz * count_.x + px);
    }
    return rebuilt;
}

std::vector<TerrainPatchDraw> TerrainPatches::select(const CameraView& view, float screenHeight,
                                                     const glm::vec3& origin, float pixelError) const {
    std::vector<TerrainPatchDraw> out;
    if (nodes_.empty()) return out;
    const Frustum frustum(view.proj * view.view);
    // Pixels a metre spans at unit distance (perspective) or anywhere (orthographic).
    const bool ortho = std::abs(view.proj[2][3]) < 1e-6f;
    // For a perspective view proj[1][1] is the cotangent of half the vertical field of view: at 90
    // degrees and 1080 pixels a metre spans 540 pixels at distance 1.
    const float perMetre = 0.5f * screenHeight * view.proj[1][1];
    select(0, frustum, view, perMetre, ortho, origin, pixelError, out);
    return out;
}

void TerrainPatches::select(int node, const Frustum& frustum, const CameraView& view, float perMetre, bool ortho,
                            const glm::vec3& origin, float pixelError, std::vector<TerrainPatchDraw>& out) const {
    const Node& nd = nodes_[static_cast<size_t>(node)];
    const glm::vec3 mn = origin + nd.min, mx = origin + nd.max;
    // A node's bounds hold those of its children, so one failed test skips the whole subtree.
    if (!frustum.sees(mn, mx)) return;
    if (nd.patch < 0) {
        for (int c : nd.child)
            if (c >= 0) select(c, frustum, view, perMetre, ortho, origin, pixelError, out);
        return;
    }
    const Patch& p = patches_[static_cast<size_t>(nd.patch)];
    float k = perMetre;
    if (!ortho) {
        // The distance is taken to the nearest point of the bounds, so the error is not judged
        // smaller than it shows at the closest ground. With the camera inside the box the distance
        // is 0, and the floor of a millimetre keeps the division finite.
        const glm::vec3 nearest = glm::clamp(view.position, mn, mx);
        k /= std::max(glm::length(view.position - nearest), 1e-3f);
    }
    int level = 0;
    // Tries the coarsest level first. At 540 pixels a metre and 100 m away k is 5.4, so an error
    // of 0.25 m shows 1.35 pixels and passes a budget of 1.5, while 0.5 m shows 2.7 and fails.
    // Level 0 needs no test, as its error is 0.
    for (int l = kLevels - 1; l > 0; --l)
        if (p.error[l] * k <= pixelError) {
            level = l;
            break;
        }
    out.push_back({nd.patch, level});
}

TerrainUploads::Plan TerrainUploads::plan(const TerrainPatches& patches) {
    Plan plan;
    const TerrainData& d = patches.data();
    // A new TerrainPatches over the same data also starts afresh, because its version numbers
    // begin again at 1 and could match those already sent.
    if (d.id() != dataId_ || patches.id() != patchesId_) {
        reset();
        dataId_ = d.id();
        patchesId_ = patches.id();
    }
    const auto& list = patches.patches();
    auto sendPatch = [&](int i) {
        // A patch rebuilt three times since the last plan stands in the list three times but goes
        // out once, since the first pass records its latest version. Listing counts as sending, so
        // the caller has to upload what the plan names.
        if (list[static_cast<size_t>(i)].version == sentPatches_[static_cast<size_t>(i)]) return;
        plan.patches.push_back(i);
        sentPatches_[static_cast<size_t>(i)] = list[static_cast<size_t>(i)].version;
    };
    // After reset() the sent versions are 0 and patches start at 1, so every patch goes out. When
    // only the list was trimmed, the versions already sent are kept and just the changed patches
    // go.
    if (sentPatches_.size() != list.size() || patchesRead_ < patches.rebuiltBase()) {
        // Nothing sent yet, or the rebuild list has let go of what we did not read: look at them all.
        sentPatches_.resize(list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i)
            sendPatch(static_cast<int>(i));
    } else {
        const std::vector<int>& rebuilt = patches.rebuilt();
        // patchesRead_ counts from the first rebuild ever, so the base comes off to get an index:
        // 5000 read with a base of 4096 starts at 904.
        for (size_t k = static_cast<size_t>(patchesRead_ - patches.rebuiltBase()); k < rebuilt.size(); ++k)
            sendPatch(rebuilt[k]);
        // Puts the patches in index order, as the full scan above lists them.
        std::sort(plan.patches.begin(), plan.patches.end());
    }
    patchesRead_ = patches.rebuiltEnd();

    const glm::ivec2 blocks = d.alphamapBlocks();
    const size_t n = static_cast<size_t>(blocks.x) * static_cast<size_t>(blocks.y);
    auto sendBlock = [&](int bx, int bz) {
        unsigned long long& sent = sentAlpha_[static_cast<size_t>(bz) * blocks.x + bx];
        const unsigned long long now = d.alphamapBlockVersion(bx, bz);
        if (now == sent) return;
        plan.alphaBlocks.push_back({bx, bz});
        sent = now;
    };
    if (sentAlpha_.size() != n) {
        // The block versions are recorded as sent here, so alphaBlocks stays empty and the caller
        // has to look at wholeAlphamap.
        plan.wholeAlphamap = true;
        sentAlpha_.resize(n);
        for (int bz = 0; bz < blocks.y; ++bz)
            for (int bx = 0; bx < blocks.x; ++bx)
                sentAlpha_[static_cast<size_t>(bz) * blocks.x + bx] = d.alphamapBlockVersion(bx, bz);
    } else if (d.alphamapVersion() != alphaRead_) {
        const TerrainData::Changes changes = d.alphamapChangesSince(alphaRead_);
        if (!changes.complete) {
            for (int bz = 0; bz < blocks.y; ++bz)
                for (int bx = 0; bx < blocks.x; ++bx)
                    sendBlock(bx, bz);
        } else {
            // Rectangles may overlap; sendBlock() notes the version at once, so a block is listed
            // only once.
            for (const TerrainData::ChangeRect& r : changes)
                for (int bz = r.bz0; bz <= r.bz1; ++bz)
                    for (int bx = r.bx0; bx <= r.bx1; ++bx)
                        sendBlock(bx, bz);
            // In the order of a scan of the map, as the blocks lie.
            std::sort(plan.alphaBlocks.begin(), plan.alphaBlocks.end(), [](const glm::ivec2& a, const glm::ivec2& b) {
                return a.y != b.y ? a.y < b.y : a.x < b.x;
            });
        }
    }
    // Updated last, because the change query above needs the version of the previous plan.
    alphaRead_ = d.alphamapVersion();
    return plan;
}

}  // namespace engine
