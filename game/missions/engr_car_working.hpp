#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The engineer's car in its missions: it stops at the rocks and sends the engineer on foot to plant the
/// bomb, it visits the inspection points, it fails the level in water, and it sets off the blast: the
/// explosion shows, the rocks go, and the level completes 3 s later (the combined level moves on to its
/// driller stage instead).
class EngrCarWorking : public engine::Component {
    DELVECRAFT_COMPONENT(EngrCarWorking)
public:
    /// the explosion effect; off until the blast
    engine::Handle<engine::GameObject> blast;
    /// the rocks the blast removes
    engine::Handle<engine::GameObject> stoneDestroyer;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;

    void BlastBomb();
    void LevelCompleteDelay();

    static void reflect(engine::Reflector<EngrCarWorking>& r);
};
