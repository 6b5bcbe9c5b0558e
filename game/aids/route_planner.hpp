#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

/// Finds a way across the level as a player reads it off the map and the world in front of them: the
/// ground's slopes, the tracks (gravel on the map), the water, and what stands in the way (walls, rocks,
/// buildings, other vehicles, stones). A grid of 2 m cells over the terrain; A* over it, then the path is
/// pulled straight where the ground allows.
class RoutePlanner {
public:
    /// How the traveller gets about.
    struct Profile {
        /// metres kept clear of obstacles (half the width and a margin)
        float clearance = 2.5f;
        /// metres kept from water
        float waterMargin = 5.0f;
        /// degrees of slope that cannot be climbed
        float maxSlope = 22.0f;
        /// metres above the ground an obstacle must reach into to be in the way
        float headroom = 4.0f;
        /// extra cost per cell off the tracks (1 = no preference)
        float offTrackCost = 2.5f;
        /// the object travelling: it is not in its own way, nor are its children
        const engine::GameObject* self = nullptr;
        /// objects that are not in the way (loose stones to be pushed, the truck to load)
        std::vector<const engine::GameObject*> ignore;
    };

    static constexpr float kCell = 2.0f;

    /// Reads the active terrain and the scene's obstacles for this profile. Cheap enough to run again
    /// whenever the world has moved (vehicles, stones).
    void build(const Profile& profile);
    bool ready() const { return cols_ > 0; }

    /// A way from `from` to `to` (world x and z) as points about 2 m apart, starting near `from`. When `to`
    /// itself cannot be reached, the way ends at the reachable cell nearest to it. Empty when nothing is
    /// reachable.
    std::vector<glm::vec2> plan(const glm::vec2& from, const glm::vec2& to) const;
    /// Whether a point is open ground for this profile.
    bool open(const glm::vec2& p) const;
    /// Whether the straight way between two points crosses only open, not much costlier ground.
    bool clearLine(const glm::vec2& a, const glm::vec2& b) const;

private:
    int index(int x, int z) const { return z * cols_ + x; }
    glm::ivec2 cellOf(const glm::vec2& p) const;
    glm::vec2 centreOf(int x, int z) const;
    float cost(int i) const { return cost_[static_cast<size_t>(i)]; }

    int cols_ = 0, rows_ = 0;
    glm::vec2 origin_{0.0f};
    /// per cell: the cost of crossing it, or a negative value when it is closed
    std::vector<float> cost_;
};
