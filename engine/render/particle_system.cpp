/*
 * Simulates particles on the CPU. Enabling an effect seeds its generator, lists it as active and
 * may start it with a burst. Each simulate() step then ages and moves the living particles, drops
 * the expired and emits new ones. Births go through emit(), which holds the count to maxParticles.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
std::vector<ParticleSystem*>& list() {
    static std::vector<ParticleSystem*> l;
    return l;
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
    using P = ParticleSystem;
    r.field("playOnAwake", &P::playOnAwake)
        .field("loop", &P::loop)
        .field("duration", &P::duration)
        .field("emissionRate", &P::emissionRate)
        .field("burst", &P::burst)
        .field("lifetime", &P::lifetime)
        .field("lifetimeRandom", &P::lifetimeRandom)
        .field("startSpeed", &P::startSpeed)
        .field("speedRandom", &P::speedRandom)
        .field("spread", &P::spread)
        .field("radius", &P::radius)
        .field("startSize", &P::startSize)
        .field("endSize", &P::endSize)
        .field("startColor", &P::startColor)
        .field("endColor", &P::endColor)
        .field("gravity", &P::gravity)
        .field("drag", &P::drag)
        .field("maxParticles", &P::maxParticles)
        .field("seed", &P::seed);
}

// Advances rng_ and returns a value from 0 up to but not including 1. The state must never be
// zero, because xorshift would then stay at zero.
float ParticleSystem::random01() {
    // xorshift32: cheap, and the same seed gives the same effect on every run.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the division by 2^24 cannot round up to 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::play() {
    // A call while already playing neither restarts the timer nor repeats the burst.
    if (playing_) return;
    playing_ = true;
    elapsed_ = 0.0f;
    pending_ = 0.0f;
    emit(burst);
}

void ParticleSystem::stop() {
    playing_ = false;
}
void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int n) {
    // With 490 of 500 alive, a request for 20 emits 10; the rest are dropped, not queued. A limit
    // lowered below the current count gives no room.
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    n = std::min(n, room);
    if (n <= 0) return;
    const Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 fwd = glm::normalize(t.forward());
    const glm::vec3 right = glm::normalize(t.right());
    const glm::vec3 up = glm::cross(fwd, right);
    const float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    for (int i = 0; i < n; ++i) {
        // A direction inside the cone, spread evenly over its cap.
        const float cosA = 1.0f - random01() * (1.0f - std::cos(cone));
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        const float phi = random01() * 6.2831853f;
        const glm::vec3 dir = fwd * cosA + (right * std::cos(phi) + up * std::sin(phi)) * sinA;
        // The square root spreads births evenly over the disc's area: a quarter of them fall
        // within half the radius.
        const float rr = radius * std::sqrt(random01());
        const float rphi = random01() * 6.2831853f;
        Particle p;
        p.position = origin + (right * std::cos(rphi) + up * std::sin(rphi)) * rr;
        p.velocity = dir * startSpeed * (1.0f - speedRandom * random01());
        p.age = 0.0f;
        // With lifetime 2 and lifetimeRandom 0.5, lives run from just over 1 to 2 seconds.
        p.life = std::max(0.01f, lifetime * (1.0f - std::clamp(lifetimeRandom, 0.0f, 1.0f) * random01()));
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0.0f) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        // The floor at zero stops a long step from reversing the motion: drag 20 over 0.1 s would
        // otherwise give a factor of -1.
        if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees their room for this step's births.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    elapsed_ += dt;
    if (!loop && elapsed_ >= duration) {
        playing_ = false;
        return;
    }
    // Carries the fraction of a particle between steps. At 10 per second and 0.016 s steps, 0.16
    // is added each time, so the seventh step emits one and keeps about 0.12.
    pending_ += emissionRate * dt;
    const int n = static_cast<int>(pending_);
    pending_ -= static_cast<float>(n);
    emit(n);
}

Color ParticleSystem::colorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t),
            lerp(startColor.b, endColor.b, t), lerp(startColor.a, endColor.a, t)};
}

float ParticleSystem::sizeAt(float t) const {
    return lerp(startSize, endSize, std::clamp(t, 0.0f, 1.0f));
}

void ParticleSystem::onEnable() {
    // Seeding comes before play(), whose burst already draws random numbers. Reseeding on each
    // enable repeats the same sequence.
    rng_ = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
    if (rng_ == 0) rng_ = 1;
    list().push_back(this);
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    std::erase(list(), this);
    // Without this reset, play() would return early on the next enable.
    playing_ = false;
    particles_.clear();
}

const std::vector<ParticleSystem*>& ParticleSystem::active() {
    return list();
}

}  // namespace engine
