#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// A beacon in the world over the next place to reach: of the places the map marks as targets (the
/// missions' markers), the nearest to the vehicle being driven, or to the player on foot. The beacon is
/// this object's first child; it stands over the place, bobbing, and hides while no place is marked.
class ObjectiveBeacon : public engine::Component {
    DELVECRAFT_COMPONENT(ObjectiveBeacon)
  public:
    /// the map marker picture that marks a place to reach
    std::string targetIcon = "target";
    /// metres above the place
    float height = 4.0f;
    /// metres up and down, and bobs per second
    float bob = 0.4f;
    float bobRate = 0.6f;

    void lateUpdate() override;

    /// Where the beacon stands now (meaningful while it shows).
    glm::vec3 place() const { return place_; }
    bool showing() const { return showing_; }

    static void reflect(engine::Reflector<ObjectiveBeacon>& r) {
        r.field("targetIcon", &ObjectiveBeacon::targetIcon)
            .field("height", &ObjectiveBeacon::height)
            .field("bob", &ObjectiveBeacon::bob)
            .field("bobRate", &ObjectiveBeacon::bobRate);
    }

  private:
    glm::vec3 place_{0.0f};
    bool showing_ = false;
    float clock_ = 0.0f;
};
