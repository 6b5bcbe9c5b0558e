#pragma once
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The engineer's car in its missions: it stops at the rocks, which opens the planting spot and sends the
/// engineer on foot to plant the bomb; it passes the inspection points, each a task (the end point opens
/// once they are all passed); it fails the level in water; and it sets off the blast: the explosion shows,
/// the rocks go, and the level completes 3 s later (the combined level moves on to its driller stage
/// instead).
class EngrCarWorking : public engine::Component {
    DELVECRAFT_COMPONENT(EngrCarWorking)
public:
    /// the explosion effect; off until the blast
    engine::Handle<engine::GameObject> blast;
    /// the rocks the blast removes
    engine::Handle<engine::GameObject> stoneDestroyer;
    /// the spot where the bomb is planted (tagged "timebomb"); off until the car is parked at the rocks
    engine::Handle<engine::GameObject> timeBombPlace;
    /// what the player hears as an inspection point is passed
    engine::AudioClipRef pointPassedSound;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;

    void BlastBomb();
    void LevelCompleteDelay();

    static void reflect(engine::Reflector<EngrCarWorking>& r);

private:
    /// One more inspection task done: the counter goes up and the player hears it.
    void inspected();
};
