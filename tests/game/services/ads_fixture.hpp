#pragma once
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/services/ads_manager.hpp"
#include "tests/support/test_env.hpp"

namespace ads_fixture {
using nlohmann::json;

/// The committed start-up scene, as a document a test may change before loading it.
inline json startupScene() {
    std::ifstream in(std::string(DELVECRAFT_TEST_ASSETS) + "/scenes/startup.json");
    return json::parse(in);
}

/// The settings object of a component of a root object.
inline json& component(json& scene, const std::string& object, const std::string& type) {
    for (json& o : scene["objects"])
        if (o["name"] == object)
            for (json& c : o["components"])
                if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + object);
}

/// Drops a root object (the start-up scene's analytics wrapper, when a test wants a quiet log).
inline void removeObject(json& scene, const std::string& object) {
    auto& objs = scene["objects"];
    for (auto it = objs.begin(); it != objs.end(); ++it)
        if ((*it)["name"] == object) {
            objs.erase(it);
            return;
        }
}

/// Counts AdImpression_BeaconEvent raises while it lives.
class Impressions {
  public:
    Impressions() { AdsManager::AdImpression_BeaconEvent.addRaw(this, &Impressions::note); }
    ~Impressions() { AdsManager::AdImpression_BeaconEvent.removeRaw(this, &Impressions::note); }
    std::vector<std::string> take() { return std::exchange(list_, {}); }

  private:
    static void note(void* self, std::string label) {
        static_cast<Impressions*>(self)->list_.push_back(label);
    }
    std::vector<std::string> list_;
};

/// Log lines with the real time (seconds since the run began) at which they were written.
struct TimedLine {
    double time;
    std::string line;
};

inline std::vector<TimedLine> runLogging(testing_support::TestEnv& env, double seconds) {
    std::vector<TimedLine> out;
    const int n = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) {
        env.frames(1);
        for (std::string& l : engine::Log::take())
            out.push_back({engine::Time::realtimeSinceStartup(), std::move(l)});
    }
    return out;
}

/// When a line was first written; -1 when it never was.
inline double firstTime(const std::vector<TimedLine>& lines, const std::string& line) {
    for (const TimedLine& l : lines)
        if (l.line == line) return l.time;
    return -1;
}

inline int countOf(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

/// A press and release on the middle of an element, as a finger would.
inline void tap(engine::GameObject* o) {
    const glm::vec2 p = o->getComponent<engine::RectTransform>()->screenRect().center();
    engine::UIEventSystem::pointerDown(0, p);
    engine::UIEventSystem::pointerUp(0, p);
}

inline engine::sdk::LocalMediary& network() {
    return *engine::sdk::LocalMediary::active();
}

}  // namespace ads_fixture
