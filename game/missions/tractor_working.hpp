#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The tractor's part in plowing: the plow's working part shown in the tunnel and at the plowing site, dust
/// when the plow meets a stone, the parking place (the level's end, or in the accident level the hand-over
/// to the dumper truck), the tunnel camera, and water.
class TractorWorking : public engine::Component {
    DELVECRAFT_COMPONENT(TractorWorking)
public:
    /// the plow; its child 0 is its working part, shown while plowing
    engine::Handle<engine::GameObject> plowTool;
    /// the dust of plowing
    engine::Handle<engine::GameObject> dustparticles;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void reflect(engine::Reflector<TractorWorking>& r);

private:
    void workingPart(bool shown);
};
