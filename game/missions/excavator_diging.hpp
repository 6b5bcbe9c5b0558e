#pragma once
#include <glm/glm.hpp>

/// The excavator bucket's dig point, class-wide so that the terrain brushes read it without holding
/// the bucket (one excavator digs at a time).
class ExcavatorDiging {
public:
    /// world coordinates: where the upward ray from the bucket met the terrain
    static inline glm::vec3 hitPoint{0.0f};
    /// The bucket is below the terrain's surface this frame.
    static inline bool isdigg = false;

    static void resetClassState() {
        hitPoint = glm::vec3(0.0f);
        isdigg = false;
    }
};
