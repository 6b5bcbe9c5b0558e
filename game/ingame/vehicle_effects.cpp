/*
 * Sets a vehicle's engine sound, exhaust smoke and wheel dust anew on each update from the state
 * of its controller. Engine speed becomes a load from 0 to 1 that scales pitch and smoke; road
 * speed and the ground under each source scale the dust. Without a driver the sound stops and the
 * emission rates go to 0.
 */
#include "game/ingame/vehicle_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/packages/vehicle_controller.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "game/ingame/sound_manager.hpp"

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
    if (engine::AudioSource* s = engineSound.get()) {
        const bool on = driven && SoundManager::soundEffectsOn();
        // Started only when silent, so a running loop is not restarted every frame.
        if (on && !s->isPlaying()) s->play();
        if (!on && s->isPlaying()) s->stop();
        s->pitch = idlePitch + (maxPitch - idlePitch) * load;
    }
    if (engine::ParticleSystem* smoke = exhaust.get())
        smoke->emissionRate = driven ? idleSmoke + (fullSmoke - idleSmoke) * load : 0.0f;
    const float speed = vc ? std::abs(vc->speedKmh) / 3.6f : 0.0f;
    // With the default full speed of 8, a vehicle at 4.6 metres per second gets (4.6 - 1.2) / 6.8
    // = 0.5.
    const float pace = std::clamp((speed - kDustStart) / std::max(dustFullSpeed - kDustStart, 0.1f), 0.0f, 1.0f);
    for (const auto& h : dust)
        if (engine::ParticleSystem* p = h.get())
            p->emissionRate = driven ? dustRate * pace * looseGround(p->transform().position()) : 0.0f;
}

// A disabled component gets no more updates, so the sound has to be stopped here.
void VehicleEffects::onDisable() {
    if (engine::AudioSource* s = engineSound.get()) s->stop();
}

void VehicleEffects::reflect(engine::Reflector<VehicleEffects>& r) {
    r.field("engineSound", &VehicleEffects::engineSound)
        .field("exhaust", &VehicleEffects::exhaust)
        .field("dust", &VehicleEffects::dust)
        .field("idlePitch", &VehicleEffects::idlePitch)
        .field("maxPitch", &VehicleEffects::maxPitch)
        .field("idleSmoke", &VehicleEffects::idleSmoke)
        .field("fullSmoke", &VehicleEffects::fullSmoke)
        .field("dustRate", &VehicleEffects::dustRate)
        .field("dustFullSpeed", &VehicleEffects::dustFullSpeed)
        .field("roadLayer", &VehicleEffects::roadLayer);
}
