/*
 * Lays a grid of driving costs over the active terrain and searches it for ways between two
 * points. Building samples the ground heights first, prices cells by slope and gravel next, and
 * last closes the cells that solid shapes and water take up. The queries and the search only read
 * that grid, so a build has to come first, and whatever moves afterwards goes unnoticed until the
 * next one. A search runs over cells, pulls the result straight and returns evenly spaced points.
 * Throughout, the y of a 2D point holds world z.
 */
#include "game/aids/route_planner.hpp"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"

namespace {
// Closed cells are told by a cost below zero, so no price given to an open cell may go negative.
constexpr float kClosed = -1.0f;
/// The map's gravel: the terrain layer the tracks are drawn with.
constexpr int kTrackLayer = 2;

// Starts inside out, so the first point added sets both ends.
struct Box {
    glm::vec3 min{1e30f}, max{-1e30f};
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

/// The world-space bounds of a collider's shape.
bool boundsOf(const engine::Collider& c, Box& out) {
    // Carries the eight corners of the shape's local box into the world. For a turned shape the
    // result is larger than the shape itself, so it serves as a first, coarse bound.
    const glm::mat4 m = c.transform().localToWorld();
    glm::vec3 half(0.5f);
    switch (c.kind()) {
        case engine::Collider::Kind::Box:
            half = static_cast<const engine::BoxCollider&>(c).size() * 0.5f;
            break;
        case engine::Collider::Kind::Sphere:
            half = glm::vec3(static_cast<const engine::SphereCollider&>(c).radius());
            break;
        case engine::Collider::Kind::Capsule: {
            const auto& cap = static_cast<const engine::CapsuleCollider&>(c);
            half = glm::vec3(cap.radius());
            // The height counts end to end, caps included; one shorter than twice the radius is
            // taken as a sphere.
            half[std::clamp(cap.direction(), 0, 2)] = std::max(cap.radius(), cap.height() * 0.5f);
            break;
        }
        case engine::Collider::Kind::Terrain:
            return false;
    }
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs: i = 5 gives +x, -y, +z.
        const glm::vec3 corner = c.center() + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                        i & 4 ? half.z : -half.z);
        out.add(glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
    return true;
}

// A null root matches nothing, so an unset self or ignore entry leaves no collider out.
bool within(const engine::GameObject& o, const engine::GameObject* root) {
    return root && (&o == root || o.isChildOf(root));
}
}  // namespace

// Points off the map are clamped into the border cells. As building closes that border, they count
// as closed instead of reading outside the grid.
glm::ivec2 RoutePlanner::cellOf(const glm::vec2& p) const {
    const glm::vec2 c = (p - origin_) / kCell;
    return {std::clamp(static_cast<int>(std::floor(c.x)), 0, cols_ - 1),
            std::clamp(static_cast<int>(std::floor(c.y)), 0, rows_ - 1)};
}

glm::vec2 RoutePlanner::centreOf(int x, int z) const { return origin_ + (glm::vec2(x, z) + 0.5f) * kCell; }

void RoutePlanner::build(const Profile& profile) {
    // Emptied before the early return, so a build without terrain leaves no grid from an earlier
    // one.
    cols_ = rows_ = 0;
    cost_.clear();
    engine::Terrain* terrain = engine::Terrain::activeTerrain();
    if (!terrain || !terrain->terrainData()) return;
    const auto& data = *terrain->terrainData();
    const glm::vec3 corner = terrain->transform().position();
    origin_ = {corner.x, corner.z};
    cols_ = std::max(1, static_cast<int>(std::ceil(data.size().x / kCell)));
    rows_ = std::max(1, static_cast<int>(std::ceil(data.size().z / kCell)));
    const size_t n = static_cast<size_t>(cols_) * rows_;
    // Heights are kept for the whole grid because the slope needs a cell's neighbours and the
    // obstacle pass needs the ground again.
    std::vector<float> ground(n);
    for (int z = 0; z < rows_; ++z)
        for (int x = 0; x < cols_; ++x) {
            const glm::vec2 c = centreOf(x, z);
            ground[static_cast<size_t>(index(x, z))] = terrain->sampleHeight({c.x, 0.0f, c.y});
        }
    cost_.assign(n, 1.0f);
    // The limit is an angle in degrees, compared as rise over run: 45 degrees becomes 1.0.
    const float maxGrade = std::tan(glm::radians(profile.maxSlope));
    const bool layered = data.alphamapLayers() > kTrackLayer;
    for (int z = 0; z < rows_; ++z)
        for (int x = 0; x < cols_; ++x) {
            auto h = [&](int cx, int cz) {
                return ground[static_cast<size_t>(index(std::clamp(cx, 0, cols_ - 1), std::clamp(cz, 0, rows_ - 1)))];
            };
            // Slope from the neighbours on either side, two cells apart.
            const float gx = (h(x + 1, z) - h(x - 1, z)) / (2 * kCell), gz = (h(x, z + 1) - h(x, z - 1)) / (2 * kCell);
            const float grade = std::sqrt(gx * gx + gz * gz);
            float& c = cost_[static_cast<size_t>(index(x, z))];
            // The outermost ring is closed whatever its slope, which keeps ways on the map and
            // makes clamped outside points closed.
            if (grade > maxGrade || x == 0 || z == 0 || x == cols_ - 1 || z == rows_ - 1) {
                c = kClosed;
                continue;
            }
            float track = 0.0f;
            if (layered) {
                const glm::vec2 w = centreOf(x, z) - origin_;
                const int ax = std::clamp(static_cast<int>(w.x / data.size().x * data.alphamapWidth()), 0,
                                          data.alphamapWidth() - 1);
                const int az = std::clamp(static_cast<int>(w.y / data.size().z * data.alphamapHeight()), 0,
                                          data.alphamapHeight() - 1);
                track = std::clamp(data.alpha(ax, az, kTrackLayer), 0.0f, 1.0f);
            }
            const float steep = grade / maxGrade;
            // Flat full gravel costs 1. With an offTrackCost of 3, bare flat ground costs 3; half
            // the allowed grade adds 0.75 and the full grade adds 3. An offTrackCost below 1 would
            // break the estimate the search relies on.
            c = 1.0f + (1.0f - track) * (profile.offTrackCost - 1.0f) + 3.0f * steep * steep;
        }

    // What stands in the way, and the water.
    for (engine::Component* comp : engine::Engine::get().activeComponents()) {
        auto* col = dynamic_cast<engine::Collider*>(comp);
        if (!col || col->kind() == engine::Collider::Kind::Terrain) continue;
        const engine::GameObject& o = col->gameObject();
        // Of the triggers only water blocks; the others can be driven through.
        const bool water = col->isTrigger() && o.compareTag("water");
        if (col->isTrigger() && !water) continue;
        if (within(o, profile.self)) continue;
        if (std::any_of(profile.ignore.begin(), profile.ignore.end(),
                        [&o](const engine::GameObject* g) { return within(o, g); }))
            continue;
        Box b;
        if (!boundsOf(*col, b)) continue;
        const float grow = water ? profile.waterMargin : profile.clearance;
        // Cells are tested against the shape itself, turned as it stands, grown by the margin.
        const glm::mat4 toWorld = col->transform().localToWorld(), toLocal = col->transform().worldToLocal();
        // The margin in the shape's own units (it may be scaled).
        const glm::vec3 lengths(glm::length(glm::vec3(toWorld[0])), glm::length(glm::vec3(toWorld[1])),
                                glm::length(glm::vec3(toWorld[2])));
        // On a shape scaled by 3, a margin of 1.5 becomes 0.5 local units. The lower bound avoids
        // dividing by zero on a flattened axis.
        const glm::vec3 g = grow / glm::max(lengths, glm::vec3(1e-3f));
        // Stays huge for spheres and capsules, which skips the exact test below and closes their
        // whole grown bounds.
        glm::vec3 half(1e30f);
        if (col->kind() == engine::Collider::Kind::Box) half = static_cast<const engine::BoxCollider*>(col)->size() * 0.5f;
        const float midY = 0.5f * (b.min.y + b.max.y);
        // The grown bounds only pick candidate cells; a turned box gives back those its outline
        // misses.
        const glm::ivec2 lo = cellOf({b.min.x - grow, b.min.z - grow}), hi = cellOf({b.max.x + grow, b.max.z + grow});
        for (int z = lo.y; z <= hi.y; ++z)
            for (int x = lo.x; x <= hi.x; ++x) {
                // Water skips the height test and closes cells however low it lies against the
                // ground.
                const size_t i = static_cast<size_t>(index(x, z));
                // Only what reaches into the space over the ground: not a roof high above, not a kerb.
                if (!water && (b.min.y > ground[i] + profile.headroom || b.max.y < ground[i] + 0.3f)) continue;
                if (half.x < 1e29f) {
                    const glm::vec2 c = centreOf(x, z);
                    const glm::vec3 l = glm::vec3(toLocal * glm::vec4(c.x, midY, c.y, 1.0f)) - col->center();
                    if (std::abs(l.x) > half.x + g.x || std::abs(l.z) > half.z + g.z) continue;
                }
                // Cells are only ever closed here, so the order of the colliders makes no
                // difference.
                cost_[i] = kClosed;
            }
    }
}

bool RoutePlanner::open(const glm::vec2& p) const {
    if (!ready()) return false;
    const glm::ivec2 c = cellOf(p);
    return cost(index(c.x, c.y)) >= 0.0f;
}

bool RoutePlanner::clearLine(const glm::vec2& a, const glm::vec2& b) const {
    const float len = glm::length(b - a);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / (kCell * 0.5f))));
    for (int i = 0; i <= steps; ++i)
        if (!open(a + (b - a) * (static_cast<float>(i) / steps))) return false;
    return true;
}

// A* over the eight neighbours of a cell. Returns nothing without a grid or without an open cell
// near the start. If the goal can't be reached, the way ends at the reached cell nearest to it, so
// callers must not take the last point for the goal. With both ends in one cell the result is the
// single point `to`.
std::vector<glm::vec2> RoutePlanner::plan(const glm::vec2& from, const glm::vec2& to) const {
    std::vector<glm::vec2> out;
    if (!ready()) return out;
    // Start from the nearest open cell (the traveller may stand close to something).
    glm::ivec2 s = cellOf(from);
    // Looks up to six cells each way. Only the search moves to the cell found; the returned way
    // still begins at `from`.
    if (cost(index(s.x, s.y)) < 0.0f) {
        float best = 1e30f;
        glm::ivec2 found = s;
        for (int dz = -6; dz <= 6; ++dz)
            for (int dx = -6; dx <= 6; ++dx) {
                const int x = s.x + dx, z = s.y + dz;
                if (x < 0 || z < 0 || x >= cols_ || z >= rows_ || cost(index(x, z)) < 0.0f) continue;
                const float d = static_cast<float>(dx * dx + dz * dz);
                if (d < best) best = d, found = {x, z};
            }
        if (best == 1e30f) return out;
        s = found;
    }
    const glm::ivec2 g = cellOf(to);
    const size_t n = cost_.size();
    std::vector<float> dist(n, 1e30f);
    std::vector<int> prev(n, -1);
    std::vector<char> done(n, 0);
    auto h = [&](int x, int z) {
        const float dx = std::abs(x - g.x), dz = std::abs(z - g.y);
        // Steps to the goal with diagonals allowed, at cost 1 each: 5 across and 2 along give
        // about 5.83. It must not exceed the true cost, or the way found may not be the cheapest.
        return (std::max(dx, dz) + 0.41421356f * std::min(dx, dz));
    };
    using Node = std::pair<float, int>;
    // Hides the open() method within this function. The least estimated total comes out first.
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> open;
    const int start = index(s.x, s.y), goal = index(g.x, g.y);
    dist[static_cast<size_t>(start)] = 0.0f;
    open.push({h(s.x, s.y), start});
    int nearest = start;
    float nearestH = h(s.x, s.y);
    // The four straight steps come first, then the diagonals; the k >= 4 tests below depend on
    // that order.
    static const int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open.empty()) {
        const int cur = open.top().second;
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up; the dearer leftovers are
        // dropped here.
        if (done[static_cast<size_t>(cur)]) continue;
        done[static_cast<size_t>(cur)] = 1;
        const int cx = cur % cols_, cz = cur / cols_;
        const float hc = h(cx, cz);
        if (hc < nearestH) nearestH = hc, nearest = cur;
        if (cur == goal) break;
        for (int k = 0; k < 8; ++k) {
            const int nx = cx + kDx[k], nz = cz + kDz[k];
            if (nx < 0 || nz < 0 || nx >= cols_ || nz >= rows_) continue;
            const int ni = index(nx, nz);
            const float c = cost(ni);
            if (c < 0.0f || done[static_cast<size_t>(ni)]) continue;
            // No cutting a corner between two closed cells.
            if (k >= 4 && (cost(index(cx + kDx[k], cz)) < 0.0f || cost(index(cx, cz + kDz[k])) < 0.0f)) continue;
            // Length times the mean cost of both cells: a diagonal from cost 1 to cost 3 adds
            // about 2.83.
            const float step = (k >= 4 ? 1.41421356f : 1.0f) * 0.5f * (c + cost(cur));
            const float nd = dist[static_cast<size_t>(cur)] + step;
            if (nd < dist[static_cast<size_t>(ni)]) {
                dist[static_cast<size_t>(ni)] = nd;
                prev[static_cast<size_t>(ni)] = cur;
                open.push({nd + h(nx, nz), ni});
            }
        }
    }
    const int end = done[static_cast<size_t>(goal)] ? goal : nearest;
    std::vector<int> cells;
    // The start has no predecessor, and its -1 ends the walk back.
    for (int c = end; c >= 0; c = prev[static_cast<size_t>(c)]) cells.push_back(c);
    std::reverse(cells.begin(), cells.end());

    // Pull the path straight wherever the straight way is open and no dearer than the cells it replaces.
    auto pointOf = [&](int c) { return centreOf(c % cols_, c / cols_); };
    // Cost times world length, the same measure as the sum along the cells, so the two can be
    // compared. A closed sample makes the line too dear to be taken.
    auto lineCost = [&](const glm::vec2& a, const glm::vec2& b) {
        const float len = glm::length(b - a);
        const int steps = std::max(1, static_cast<int>(std::ceil(len / (kCell * 0.5f))));
        float sum = 0.0f;
        for (int i = 0; i < steps; ++i) {
            const glm::ivec2 c = cellOf(a + (b - a) * ((i + 0.5f) / steps));
            const float cc = cost(index(c.x, c.y));
            if (cc < 0.0f) return 1e30f;
            sum += cc * len / steps;
        }
        return sum;
    };
    std::vector<glm::vec2> corners;
    size_t i = 0;
    corners.push_back(from);
    while (i + 1 < cells.size()) {
        // The next cell is the fallback, so the loop moves on even when no straight line is
        // accepted.
        size_t best = i + 1;
        float along = 0.0f;
        // Tries up to 59 cells ahead and keeps the farthest that passes; one failure doesn't stop
        // it, as a later cell may be in clear view again.
        for (size_t j = i + 1; j < cells.size() && j < i + 60; ++j) {
            along += glm::length(pointOf(cells[j]) - pointOf(cells[j - 1])) * 0.5f * (cost(cells[j]) + cost(cells[j - 1]));
            // The slack absorbs sampling differences: cells costing 20 allow a line of up to 21.5.
            if (lineCost(pointOf(cells[i]), pointOf(cells[j])) <= along * 1.05f + 0.5f) best = j;
        }
        corners.push_back(pointOf(cells[best]));
        i = best;
    }
    // Swaps the goal cell's centre for the exact point asked for.
    if (end == goal) corners.back() = to;
    // Even spacing for the followers.
    out.push_back(corners.front());
    for (size_t k = 1; k < corners.size(); ++k) {
        const glm::vec2 a = corners[k - 1], b = corners[k];
        // Points end up at most one cell apart: a leg of 2.5 cells is cut into 3.
        const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / kCell)));
        for (int st = 1; st <= steps; ++st) out.push_back(a + (b - a) * (static_cast<float>(st) / steps));
    }
    return out;
}
