// The plowing level's physics step: a frame of exactly one 0.02 s step of the level scene in level 3, the
// tractor standing on its brake on the apron, with the ten loose stones heaped against its blade (in contact
// with it and each other, awake in one island with the driven tractor, so that every step solves their
// contacts) against the same step with the stones lying where the level puts them, asleep. The ratio of the
// two is what plowing ten stones costs a step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "bench/level_session.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"

namespace {

constexpr double kStep = 0.02;
/// Where the tractor stands, facing east (towards the collection area), clear of where the stones lie.
constexpr float kTractorX = 236.0f, kTractorZ = 366.0f, kHeading = 90.0f;
/// The blade's face, metres ahead of the tractor's middle.
constexpr float kBladeFace = 2.8f;

class PlowLevel {
  public:
    explicit PlowLevel(bool heaped) : session_(options()) {
        session_.start();
        run("network off\npref levelno 3\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\npress SwitchSteer(2)\n"
            "down BreakPressed\n");
        engine::Engine& e = session_.engine();
        tractor_ = e.find("Vehicles/Tractor");
        for (int i = 1; i <= 10; ++i) {
            engine::GameObject* s = e.find("LevelManager/Level3/PlowStones/Stone" + std::to_string(i));
            if (!tractor_ || !s) throw std::runtime_error("level 3 has no tractor or stones");
            stones_.push_back(s->getComponent<engine::RigidBody>());
        }
        put(tractor_, {kTractorX, 0.05f, kTractorZ}, kHeading);
        if (heaped) heap();
        // Everything comes to rest: heaped, the stones stay awake with the tractor; lying apart, they sleep.
        for (int i = 0; i < 300; ++i) step();
    }
    ~PlowLevel() { session_.shutdown(); }

    void step() { session_.engine().frame(kStep); }
    int awake() const {
        int n = 0;
        for (const engine::RigidBody* s : stones_) n += !s->isSleeping();
        return n;
    }
    /// The farthest any stone lies from the blade's face, metres.
    float farthestFromBlade() const {
        const glm::vec3 face = tractor_->transform().position() + tractor_->transform().forward() * kBladeFace;
        float far = 0.0f;
        for (const engine::RigidBody* s : stones_)
            far = std::max(far, glm::distance(s->transform().position(), face));
        return far;
    }

  private:
    static app::Options options() {
        app::Options o;
        o.headless = true;
        o.dataDir = data().path;
        o.assetsDir = DELVECRAFT_BENCH_ASSETS;
        return o;
    }
    static bench_support::TempData& data() {
        static bench_support::TempData d;
        return d;
    }
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        if (session_.script().run(in, err) != 0) throw std::runtime_error("plow script: " + err.str());
    }
    static void put(engine::GameObject* o, const glm::vec3& at, float heading) {
        const float y = engine::Terrain::activeTerrain()->sampleHeight(at) + at.y;
        o->transform().setPosition({at.x, y, at.z});
        o->transform().setEulerAngles({0.0f, heading, 0.0f});
        auto* rb = o->getComponent<engine::RigidBody>();
        rb->setVelocity(glm::vec3(0.0f));
        rb->setAngularVelocity(glm::vec3(0.0f));
    }
    /// Two stones in the blade's pocket and three rows behind them (three, three and two), all on the ground.
    void heap() {
        const float r = glm::radians(kHeading);
        const glm::vec3 fwd(std::sin(r), 0.0f, std::cos(r)), right(fwd.z, 0.0f, -fwd.x);
        const glm::vec3 at(kTractorX, 0.0f, kTractorZ);
        const float places[10][3] = {{-0.6f, 0.55f, 0.5f}, {0.6f, 0.55f, 0.5f},  {-1.1f, 1.65f, 0.5f},
                                     {0.0f, 1.65f, 0.5f},  {1.1f, 1.65f, 0.5f},  {-1.1f, 2.75f, 0.5f},
                                     {0.0f, 2.75f, 0.5f},  {1.1f, 2.75f, 0.5f},  {-0.55f, 3.85f, 0.5f},
                                     {0.55f, 3.85f, 0.5f}};
        for (int i = 0; i < 10; ++i) {
            const float* p = places[i];
            const glm::vec3 spot = at + right * p[0] + fwd * (kBladeFace + p[1]);
            put(&stones_[static_cast<size_t>(i)]->gameObject(), {spot.x, p[2], spot.z}, kHeading);
        }
    }

    app::Session session_;
    engine::GameObject* tractor_ = nullptr;
    std::vector<engine::RigidBody*> stones_;
};

/// Arg 1: the stones heaped against the blade; 0: lying apart, asleep.
void BM_PlowLevelStep(benchmark::State& state) {
    const bool heaped = state.range(0) != 0;
    PlowLevel level(heaped);
    if (level.awake() != (heaped ? 10 : 0))
        {
        static std::string why;
        why = std::string(heaped ? "the heaped stones fell asleep" : "the stones did not settle") + ": " +
              std::to_string(level.awake()) + " of 10 awake";
        return state.SkipWithError(why.c_str());
    }
    if (heaped && level.farthestFromBlade() > 4.5f) return state.SkipWithError("the heap fell apart");
    for (auto _ : state) level.step();
    state.counters["awake"] = level.awake();
    state.counters["heap_m"] = level.farthestFromBlade();
    state.SetItemsProcessed(state.iterations());
    engine::Log::take();
}

}  // namespace

BENCHMARK(BM_PlowLevelStep)->ArgName("heaped")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
