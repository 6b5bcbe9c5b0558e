#include "engine/render/terrain_patches.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/frustum.hpp"

namespace engine {
namespace {

/// Where a level's vertices lie along a patch side of `cells` cells: every step-th sample and the last.
std::vector<int> levelSamples(int cells, int level) {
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
    if (glm::dot(glm::cross(ref[b] - ref[a], ref[c] - ref[a]), outward) < 0.0f) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

}  // namespace

TerrainPatches::TerrainPatches(std::shared_ptr<const TerrainData> data) : data_(std::move(data)) {
    const int cells = data_->resolution() - 1;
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
            p.shape = shapeFor(p.cellsX, p.cellsZ);
            build(p);
            p.version = 1;
            p.built = newestStamp(p);
        }
}

int TerrainPatches::shapeFor(int cx, int cz) {
    for (size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].cellsX == cx && shapes_[i].cellsZ == cz) return static_cast<int>(i);
    Shape s;
    s.cellsX = cx;
    s.cellsZ = cz;
    const std::uint32_t rowLen = static_cast<std::uint32_t>(cx + 1);
    const std::uint32_t grid = rowLen * static_cast<std::uint32_t>(cz + 1);
    auto at = [rowLen](int i, int j) { return static_cast<std::uint32_t>(j) * rowLen + static_cast<std::uint32_t>(i); };
    auto south = [grid](int i) { return grid + static_cast<std::uint32_t>(i); };
    auto north = [grid, rowLen](int i) { return grid + rowLen + static_cast<std::uint32_t>(i); };
    auto west = [grid, rowLen](int j) { return grid + 2 * rowLen + static_cast<std::uint32_t>(j); };
    auto east = [grid, rowLen, cz](int j) {
        return grid + 2 * rowLen + static_cast<std::uint32_t>(cz + 1) + static_cast<std::uint32_t>(j);
    };
    // The stand-in positions the winding is judged on.
    std::vector<glm::vec3> ref(grid + 2 * rowLen + 2 * static_cast<size_t>(cz + 1));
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
                addTriangle(s.indices, ref.data(), p00, p01, p10, {0, 1, 0});
                addTriangle(s.indices, ref.data(), p10, p01, p11, {0, 1, 0});
            }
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
        s.count[level] = static_cast<int>(s.indices.size()) - s.first[level];
    }
    shapes_.push_back(std::move(s));
    return static_cast<int>(shapes_.size()) - 1;
}

void TerrainPatches::build(Patch& p) {
    const TerrainData& d = *data_;
    const int res = d.resolution();
    const glm::vec3 size = d.size();
    const float cell = 1.0f / static_cast<float>(res - 1);
    const float cellX = size.x * cell, cellZ = size.z * cell;
    auto h = [&](int x, int z) { return d.height(std::clamp(x, 0, res - 1), std::clamp(z, 0, res - 1)); };
    const int cx = p.cellsX, cz = p.cellsZ;
    const size_t rowLen = static_cast<size_t>(cx + 1);
    const size_t grid = rowLen * static_cast<size_t>(cz + 1);
    p.vertices.resize(grid + 2 * rowLen + 2 * static_cast<size_t>(cz + 1));

    float lo = 1.0f, hi = 0.0f;
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i) {
            const int x = p.x0 + i, z = p.z0 + j;
            const float y = h(x, z);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            // Slopes by central differences (one-sided at the map's edges), in metres per metre.
            const int xl = std::max(x - 1, 0), xr = std::min(x + 1, res - 1);
            const int zl = std::max(z - 1, 0), zr = std::min(z + 1, res - 1);
            const float dx = (h(xr, z) - h(xl, z)) * size.y / (static_cast<float>(xr - xl) * cellX);
            const float dz = (h(x, zr) - h(x, zl)) * size.y / (static_cast<float>(zr - zl) * cellZ);
            MeshVertex& v = p.vertices[static_cast<size_t>(j) * rowLen + static_cast<size_t>(i)];
            v.position = {static_cast<float>(x) * cellX, y * size.y, static_cast<float>(z) * cellZ};
            v.normal = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
            v.uv = {static_cast<float>(x) * cell, static_cast<float>(z) * cell};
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
                        const float u = static_cast<float>(i - i0) / static_cast<float>(i1 - i0);
                        const float v = static_cast<float>(j - j0) / static_cast<float>(j1 - j0);
                        // The same split as the triangles: the diagonal runs from (0, 1) to (1, 0).
                        const float approx = u + v <= 1.0f ? h00 + u * (h10 - h00) + v * (h01 - h00)
                                                           : h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
                        worst = std::max(worst, std::abs(h(p.x0 + i, p.z0 + j) - approx));
                    }
            }
        p.error[level] = worst * size.y;
    }

    // Neighbours' edges interpolate the same edge samples, so a skirt as deep as the patch's own height
    // range (and a little) covers any crack between them.
    const float depth = (hi - lo) * size.y + 0.5f;
    auto hang = [&](size_t to, int i, int j) {
        MeshVertex v = p.vertices[static_cast<size_t>(j) * rowLen + static_cast<size_t>(i)];
        v.position.y -= depth;
        p.vertices[to] = v;
    };
    for (int i = 0; i <= cx; ++i) {
        hang(grid + static_cast<size_t>(i), i, 0);
        hang(grid + rowLen + static_cast<size_t>(i), i, cz);
    }
    for (int j = 0; j <= cz; ++j) {
        hang(grid + 2 * rowLen + static_cast<size_t>(j), 0, j);
        hang(grid + 2 * rowLen + static_cast<size_t>(cz + 1) + static_cast<size_t>(j), cx, j);
    }
    p.min = {static_cast<float>(p.x0) * cellX, lo * size.y - depth, static_cast<float>(p.z0) * cellZ};
    p.max = {static_cast<float>(p.x0 + cx) * cellX, hi * size.y, static_cast<float>(p.z0 + cz) * cellZ};
}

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

int TerrainPatches::refresh() {
    int rebuilt = 0;
    for (Patch& p : patches_) {
        const unsigned long long s = newestStamp(p);
        if (s <= p.built) continue;
        build(p);
        p.built = s;
        ++p.version;
        ++rebuilt;
    }
    return rebuilt;
}

std::vector<TerrainPatchDraw> TerrainPatches::select(const CameraView& view, float screenHeight,
                                                     const glm::vec3& origin, float pixelError) const {
    std::vector<TerrainPatchDraw> out;
    const Frustum frustum(view.proj * view.view);
    // Pixels a metre spans at unit distance (perspective) or anywhere (orthographic).
    const bool ortho = std::abs(view.proj[2][3]) < 1e-6f;
    const float perMetre = 0.5f * screenHeight * view.proj[1][1];
    for (size_t i = 0; i < patches_.size(); ++i) {
        const Patch& p = patches_[i];
        const glm::vec3 mn = origin + p.min, mx = origin + p.max;
        if (!frustum.sees(mn, mx)) continue;
        float k = perMetre;
        if (!ortho) {
            const glm::vec3 nearest = glm::clamp(view.position, mn, mx);
            k /= std::max(glm::length(view.position - nearest), 1e-3f);
        }
        int level = 0;
        for (int l = kLevels - 1; l > 0; --l)
            if (p.error[l] * k <= pixelError) {
                level = l;
                break;
            }
        out.push_back({static_cast<int>(i), level});
    }
    return out;
}

TerrainUploads::Plan TerrainUploads::plan(const TerrainPatches& patches) {
    Plan plan;
    const TerrainData& d = patches.data();
    if (d.id() != dataId_) {
        reset();
        dataId_ = d.id();
    }
    const auto& list = patches.patches();
    if (sentPatches_.size() != list.size()) sentPatches_.assign(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].version != sentPatches_[i]) {
            plan.patches.push_back(static_cast<int>(i));
            sentPatches_[i] = list[i].version;
        }
    const glm::ivec2 blocks = d.alphamapBlocks();
    const size_t n = static_cast<size_t>(blocks.x) * static_cast<size_t>(blocks.y);
    if (sentAlpha_.size() != n) {
        plan.wholeAlphamap = true;
        sentAlpha_.resize(n);
        for (int bz = 0; bz < blocks.y; ++bz)
            for (int bx = 0; bx < blocks.x; ++bx)
                sentAlpha_[static_cast<size_t>(bz) * blocks.x + bx] = d.alphamapBlockVersion(bx, bz);
        return plan;
    }
    for (int bz = 0; bz < blocks.y; ++bz)
        for (int bx = 0; bx < blocks.x; ++bx) {
            unsigned long long& sent = sentAlpha_[static_cast<size_t>(bz) * blocks.x + bx];
            const unsigned long long now = d.alphamapBlockVersion(bx, bz);
            if (now != sent) {
                plan.alphaBlocks.push_back({bx, bz});
                sent = now;
            }
        }
    return plan;
}

}  // namespace engine
