#pragma once
// The real game for the frame benchmarks: a session on a temporary data folder with the game's assets,
// in the level scene of a level, past its dialogs, its vehicle driving to and fro on the terrain.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/session.hpp"
#include "engine/core/engine.hpp"
#include "game/core/vehicle_manager.hpp"

namespace bench_support {

/// A fresh data folder under the system's temporary folder, removed at the end.
struct TempData {
    std::filesystem::path path;
    TempData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "delvecraft-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary data folder");
        path = tmpl;
    }
    ~TempData() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

/// The level scene of a level (31: free mode), past the objective and the choice of steering, its vehicle
/// steered a little to the right and shuttling: three seconds on the accelerator, three on the reverse
/// pedal, so that it keeps moving and stays on the terrain however long the benchmark runs. The network is
/// off, so no ad comes up over the pedals.
class LevelDrive {
  public:
    LevelDrive(app::Options o, int level) : session_(std::move(o)), level_(level) {
        session_.start();
        begin();
    }
    ~LevelDrive() { session_.shutdown(); }

    /// Between timed frames: turns the shuttle round every three seconds. The shuttle creeps (it backs
    /// slower than it drives on): once it has wandered 50 m the level starts again, before it finds a pond.
    void between() {
        if (++frames_ % 180 != 0) return;
        if (travelled() > 50.0f) {
            run(forward_ ? "up RacePressed\n" : "up ReversePressed\n");
            begin();
            return;
        }
        forward_ = !forward_;
        run(forward_ ? "up ReversePressed\ndown RacePressed\n" : "up RacePressed\ndown ReversePressed\n");
    }
    void frame() { session_.frame(); }
    /// Metres the driven vehicle is from where the level put it (it shuttles within a few tens).
    float travelled() {
        const VehicleManager* vm = VehicleManager::instance;
        const engine::GameObject* v = vm ? vm->currentVehicle.get() : nullptr;
        if (!v) return 0.0f;
        if (!started_) start_ = v->transform().position(), started_ = true;
        return glm::distance(v->transform().position(), start_);
    }
    app::Session& session() { return session_; }

  private:
    void begin() {
        // No ad network: a full-screen ad would cover the pedals.
        run("network off\npref levelno " + std::to_string(level_) +
            "\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\npress SwitchSteer(2)\nplatform desktop\n"
            "axis Horizontal 0.25\ndown RacePressed\nwait 1\n");
        forward_ = true;
        started_ = false;
    }
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        if (session_.script().run(in, err) != 0) throw std::runtime_error("drive script: " + err.str());
    }
    app::Session session_;
    int level_;
    long long frames_ = 0;
    bool forward_ = true, started_ = false;
    glm::vec3 start_{0.0f};
};

}  // namespace bench_support
