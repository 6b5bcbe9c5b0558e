#include "game/ingame/vehicle_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "game/core/vehicle_manager.hpp"

using engine::VehicleController;

namespace {
/// metres above the ground within which a dust source counts as on it
constexpr float kGroundReach = 0.8f;
/// metres per second below which no dust rises
constexpr float kDustStart = 1.2f;
}  // namespace

VehicleController* VehicleEffects::controller() const {
    const engine::GameObject* vehicle = gameObject().parent();
    return vehicle ? vehicle->getComponent<VehicleController>() : nullptr;
}

namespace {
/// The vehicle whose controls the player has (any driven one where no vehicle manager says).
bool isCurrent(const VehicleController& vc) {
    const VehicleManager* vm = VehicleManager::instance;
    return !vm || vm->currentVehicle.get() == &vc.gameObject();
}

/// The player walks: the character is out and about (seated, it is untagged; in the work vehicles' levels
/// it is put away).
bool playerOnFoot() {
    const VehicleManager* vm = VehicleManager::instance;
    const engine::GameObject* player = vm ? vm->chracterPlayer.get() : nullptr;
    return player && player->activeInHierarchy() && player->compareTag("Player");
}
}  // namespace

bool VehicleEffects::atControls() const {
    const VehicleController* vc = controller();
    return vc && vc->isDriven() && isCurrent(*vc) && !playerOnFoot();
}

bool VehicleEffects::leftRunning() const {
    const VehicleController* vc = controller();
    return vc && vc->isDriven() && !isCurrent(*vc);
}

float VehicleEffects::engineLoad() const {
    const VehicleController* vc = controller();
    if (!vc) return 0.0f;
    // The floor of 1 keeps equal idle and maximum speeds from dividing by zero. With 800 idle and
    // 2800 maximum, 1800 gives 0.5.
    const float span = std::max(vc->maxRpm - vc->idleRpm, 1.0f);
    return std::clamp((vc->engineRpm - vc->idleRpm) / span, 0.0f, 1.0f);
}

float VehicleEffects::looseGround(const glm::vec3& p) const {
    const engine::Terrain* t = engine::Terrain::activeTerrain();
    if (!t || !t->terrainData()) return 0.0f;
    if (p.y - t->sampleHeight(p) > kGroundReach) return 0.0f;
    // Without a usable road layer, ground within reach counts as fully loose.
    if (roadLayer < 0) return 1.0f;
    const engine::TerrainData& d = *t->terrainData();
    if (roadLayer >= d.alphamapLayers()) return 1.0f;
    const glm::vec3 local = p - t->transform().position();
    const glm::vec3 size = d.size();
    // Scales the terrain position to an alphamap cell: 50 along a side of 200 with 512 cells gives
    // 128. The clamp keeps the far edge, which would give 512, on cell 511.
    const int x = std::clamp(static_cast<int>(local.x / size.x * d.alphamapWidth()), 0, d.alphamapWidth() - 1);
    const int z = std::clamp(static_cast<int>(local.z / size.z * d.alphamapHeight()), 0, d.alphamapHeight() - 1);
    return 1.0f - std::clamp(d.alpha(x, z, roadLayer), 0.0f, 1.0f);
}

void VehicleEffects::update() {
    const VehicleController* vc = controller();
    const bool driven = vc && vc->isDriven();
    const float load = engineLoad();
    const float dt = engine::Time::deltaTime();
    // A driver who sits down starts the engine a moment later; one who gets out and walks switches it off.
    // (In the levels that start on foot the player is put in the car for a moment at the start, before
    // being set down beside it: too short for the engine to start.)
    const bool seated = atControls();
    seatedFor_ = seated ? seatedFor_ + dt : 0.0f;
    if (!driven) running_ = false;
    else if (seated && seatedFor_ >= startDelay) running_ = true;
    else if (!seated && !leftRunning()) running_ = false;
    const bool working = running_ && seated;
    // Louder with the throttle down and the revs up; back to the idle's as the throttle is let go.
    const engine::VehicleInputBlock* in = vc ? vc->inputBlock() : nullptr;
    const float throttle = working && in ? std::min(std::abs(in->throttleInput()), 1.0f) : 0.0f;
    const float effort = working ? std::clamp(0.6f * throttle + 0.4f * load, 0.0f, 1.0f) : 0.0f;
    loudness_ += (effort - loudness_) * std::min(1.0f, dt / std::max(loudnessResponse, 1e-3f));
    if (engine::AudioSource* s = engineSound.get()) {
        if (running_ && !s->isPlaying()) s->play();
        if (!running_ && s->isPlaying()) s->stop();
        s->pitch = idlePitch + (maxPitch - idlePitch) * (working ? load : 0.0f);
        s->volume = working ? idleVolume + (fullVolume - idleVolume) * loudness_ : parkedVolume;
    }
    if (engine::ParticleSystem* smoke = exhaust.get())
        smoke->emissionRate = running_ ? idleSmoke + (fullSmoke - idleSmoke) * (working ? load : 0.0f) : 0.0f;
    const float speed = vc ? std::abs(vc->speedKmh) / 3.6f : 0.0f;
    const float pace = std::clamp((speed - kDustStart) / std::max(dustFullSpeed - kDustStart, 0.1f), 0.0f, 1.0f);
    for (const auto& h : dust)
        if (engine::ParticleSystem* p = h.get())
            p->emissionRate = driven ? dustRate * pace * looseGround(p->transform().position()) : 0.0f;
}

void VehicleEffects::onDisable() {
    if (engine::AudioSource* s = engineSound.get()) s->stop();
    running_ = false;
    seatedFor_ = 0.0f;
    loudness_ = 0.0f;
}

void VehicleEffects::reflect(engine::Reflector<VehicleEffects>& r) {
    r.field("engineSound", &VehicleEffects::engineSound)
        .field("exhaust", &VehicleEffects::exhaust)
        .field("dust", &VehicleEffects::dust)
        .field("idlePitch", &VehicleEffects::idlePitch)
        .field("maxPitch", &VehicleEffects::maxPitch)
        .field("idleVolume", &VehicleEffects::idleVolume)
        .field("fullVolume", &VehicleEffects::fullVolume)
        .field("parkedVolume", &VehicleEffects::parkedVolume)
        .field("startDelay", &VehicleEffects::startDelay)
        .field("loudnessResponse", &VehicleEffects::loudnessResponse)
        .field("idleSmoke", &VehicleEffects::idleSmoke)
        .field("fullSmoke", &VehicleEffects::fullSmoke)
        .field("dustRate", &VehicleEffects::dustRate)
        .field("dustFullSpeed", &VehicleEffects::dustFullSpeed)
        .field("roadLayer", &VehicleEffects::roadLayer);
}
