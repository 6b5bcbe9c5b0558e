#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// An effect made of many small puffs (dust behind a wheel, pouring sand, a blast). It emits from its
/// object's place along the object's forward (+z) within a cone, and shows while its object is active:
/// turning the object on starts it (with playOnAwake), turning it off clears it. Particles live in world
/// space. They advance with game time when the scene is drawn; headless runs spend nothing on them.
class ParticleSystem : public Component {
    DELVECRAFT_COMPONENT(ParticleSystem)
  public:
    bool playOnAwake = true;
    /// keeps emitting; otherwise emission stops after `duration` seconds
    bool loop = true;
    /// seconds of one emission cycle
    float duration = 5.0f;
    /// particles per second while playing
    float emissionRate = 10.0f;
    /// particles emitted at once when it starts playing
    int burst = 0;
    /// seconds a particle lives; up to `lifetimeRandom` (0..1) of it shorter
    float lifetime = 2.0f;
    float lifetimeRandom = 0.0f;
    /// metres per second at birth; up to `speedRandom` (0..1) of it slower
    float startSpeed = 2.0f;
    float speedRandom = 0.0f;
    /// cone half-angle around forward, degrees
    float spread = 25.0f;
    /// metres: particles are born on a disc of this radius across forward
    float radius = 0.0f;
    /// metres across, at birth and at death
    float startSize = 0.5f;
    float endSize = 1.0f;
    Color startColor = Color::white();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    /// metres per second squared
    glm::vec3 gravity{0.0f};
    /// per second: the share of its speed a particle loses
    float drag = 0.0f;
    int maxParticles = 500;
    /// the random sequence; the same seed makes the same effect
    int seed = 1;

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float life;
    };

    void play();
    /// Stops emitting; particles in the air live out their lives.
    void stop();
    /// Removes every particle (emission goes on if playing).
    void clear();
    bool isPlaying() const { return playing_; }
    /// Emits n particles now.
    void emit(int n);
    /// Advances the effect by dt seconds.
    void simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    /// Colour and size of a particle at a point of its life (0 born, 1 dying).
    Color colorAt(float t) const;
    float sizeAt(float t) const;

    void onEnable() override;
    void onDisable() override;
    /// The effects that are active and enabled now.
    static const std::vector<ParticleSystem*>& active();

    static void reflect(Reflector<ParticleSystem>& r);

  private:
    float random01();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float pending_ = 0.0f;
    std::uint32_t rng_ = 1;
};

}  // namespace engine
