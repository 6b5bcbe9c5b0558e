#pragma once
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/particle_system.hpp"

namespace engine {
class VehicleController;
}

/// What a vehicle gives off while it is driven: the engine's sound, its pitch following the engine's
/// speed and its loudness the throttle and the revs; exhaust smoke, thicker on the throttle; and dust
/// behind the wheels on loose ground, more the faster it goes, none on the graded track's road. It sits on
/// the vehicle's model and reads the vehicle controller of the model's parent.
///
/// The engine starts a moment after a driver is at the controls (the driven vehicle, with the player not
/// on foot) and stops when the driver gets out and walks. A vehicle left behind for another one (the
/// vehicle switch) keeps its engine running, idling quietly where it stands; a vehicle nobody drives
/// stands with its engine off.
class VehicleEffects : public engine::Component {
    DELVECRAFT_COMPONENT(VehicleEffects)
  public:
    engine::Handle<engine::AudioSource> engineSound;
    engine::Handle<engine::ParticleSystem> exhaust;
    /// behind the wheels, on the ground
    std::vector<engine::Handle<engine::ParticleSystem>> dust;
    /// the engine sound's pitch at idle and at the governed speed
    float idlePitch = 0.8f;
    float maxPitch = 1.9f;
    /// the engine sound's volume at idle, and with the throttle down at the governed speed
    float idleVolume = 0.45f;
    float fullVolume = 0.9f;
    /// the volume of an engine left running in a vehicle nobody sits in
    float parkedVolume = 0.3f;
    /// seconds of game time a driver sits at the controls before the engine starts
    float startDelay = 0.5f;
    /// seconds in which the loudness follows most of a change of the throttle
    float loudnessResponse = 0.15f;
    /// exhaust puffs per second at idle and at full revolutions
    float idleSmoke = 4.0f;
    float fullSmoke = 28.0f;
    /// dust puffs per second and wheel at `dustFullSpeed` metres per second on loose ground
    float dustRate = 30.0f;
    float dustFullSpeed = 8.0f;
    /// The terrain's alphamap layer of the graded road (no dust where it lies); -1 none.
    int roadLayer = -1;

    void update() override;
    void onDisable() override;

    /// Whether the engine runs (its sound plays), and whether a driver is at its controls.
    bool engineRunning() const { return running_; }
    bool atControls() const;
    /// The engine's share of its speed range now, 0 at idle to 1 at the governed speed.
    float engineLoad() const;
    /// How loose the ground is under a world point: 0 on the road or off the ground, 1 on earth.
    float looseGround(const glm::vec3& world) const;

    static void reflect(engine::Reflector<VehicleEffects>& r);

  private:
    engine::VehicleController* controller() const;
    /// the vehicle is driven, but not the one whose controls the player has: left running
    bool leftRunning() const;

    bool running_ = false;
    /// game seconds the driver has been at the controls
    float seatedFor_ = 0.0f;
    /// the throttle and revs the loudness follows, 0 to 1
    float loudness_ = 0.0f;
};
