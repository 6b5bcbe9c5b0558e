/*
 * Builds a JSON snapshot of the running game from a process-wide list of named sections, each a
 * function that runs afresh whenever take() is called. addCoreSections() fills the list with the
 * built-in sections, and addSection() adds to it or swaps an entry by name. The level, player and
 * vehicle readers go through singletons and static fields, and mostly write null where an object
 * is missing, so the keys stay put in every scene. The log section is held back until the others
 * have run.
 */
#include "game/aids/state_dump.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/level_manager.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/drive_vehicle.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/inputs.hpp"
#include "game/ingame/ui_manager.hpp"

using nlohmann::json;

namespace StateDump {
namespace {
// The list is built on first use, so a section can be added even while other static objects are
// still being set up.
std::vector<std::pair<std::string, Section>>& sections() {
    static std::vector<std::pair<std::string, Section>> s;
    return s;
}

json vec3(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

json levelSection() {
    using L = LevelManager;
    json j;
    j["ActuallLevel"] = L::ActuallLevel;
    j["EngineerTasks"] = L::EngineerTasks;
    j["dumperStonesTasks"] = L::dumperStonesTasks;
    j["dumperTasks"] = L::dumperTasks;
    j["excavatorTasks"] = L::excavatorTasks;
    j["plowedStoneCount"] = L::plowedStoneCount;
    j["dumperTotalTasks"] = L::dumperTotalTasks;
    j["dumperStonesTotalTasks"] = L::dumperStonesTotalTasks;
    j["excavatorTotalTasks"] = L::excavatorTotalTasks;
    j["drillerTotalTasks"] = L::drillerTotalTasks;
    j["plowTotalTasks"] = L::plowTotalTasks;
    j["EngineerTotalTasks"] = L::EngineerTotalTasks;
    j["totalTasks"] = L::totalTasks;
    j["isChangePos"] = L::isChangePos;
    L* lm = L::instance;
    // The counters above are static and are reported without a LevelManager; only this field needs
    // the instance, and is null without one.
    j["activeLevel"] = lm && lm->currentActiveLevel ? json(lm->currentActiveLevel->name) : json(nullptr);
    // Stays null until there is a UIManager with a task bar, which keeps "no bar" apart from a bar
    // that exists but is hidden (visible false).
    json bar = nullptr;
    if (UIManager* ui = UIManager::instance; ui && ui->taskBar) {
        bar = {{"value", ui->taskBar->value()},
               {"max", ui->taskBar->maxValue()},
               {"visible", ui->taskBar->gameObject().activeInHierarchy()}};
    }
    j["taskBar"] = bar;
    return j;
}

/// Degrees from +z, turning towards +x positive (clockwise seen from above), -180..180.
float headingOf(const engine::GameObject& o) {
    const glm::vec3 f = o.transform().forward();
    // x goes first so that the angle starts at +z: a forward of (1, 0, 0) gives 90 and (-1, 0, 0)
    // gives -90. Leaving out y means that pitch alone does not change the heading.
    return glm::degrees(std::atan2(f.x, f.z));
}

json playerSection() {
    json j;
    VehicleManager* vm = VehicleManager::instance;
    // A missing manager and a missing character both end as a null p, and dv below is then null
    // too, so the fields taken from them turn null together.
    engine::GameObject* p = vm ? vm->chracterPlayer.get() : nullptr;
    j["active"] = p ? json(p->activeInHierarchy()) : json(nullptr);
    j["position"] = p ? vec3(p->transform().position()) : json(nullptr);
    j["heading"] = p ? json(headingOf(*p)) : json(nullptr);
    const DriveVehicle* dv = p ? p->getComponent<DriveVehicle>() : nullptr;
    j["playerCarStatus"] = dv ? json(playerCarStatusName(dv->playerCarStatus)) : json(nullptr);
    j["gettingOnCar"] = dv ? json(dv->gettingOnCar) : json(nullptr);
    j["isSit"] = dv ? json(dv->isSit) : json(nullptr);
    j["driving"] = GameController::driving;
    const GameController* gc = GameController::gameControllers;
    j["drivingTimer"] = gc ? json(gc->drivingTimer) : json(nullptr);
    return j;
}

json vehicleSection() {
    json j;
    VehicleManager* vm = VehicleManager::instance;
    // Null while there is no current vehicle, whatever number activeVehicleNo holds.
    j["active"] = vm && vm->currentVehicle ? json(vm->activeVehicleNo) : json(nullptr);
    // Without a manager this stays an empty array, not null, so a reader can loop over it
    // unchecked.
    json list = json::array();
    if (vm) {
        for (size_t i = 0; i < vm->gameObject().childCount(); ++i) {
            engine::GameObject* v = vm->gameObject().child(i);
            json entry = {{"index", i},
                          {"name", v->name},
                          {"tag", v->tag},
                          {"active", v->activeSelf()},
                          {"position", vec3(v->transform().position())}};
            entry["heading"] = headingOf(*v);
            auto* rb = v->getComponent<engine::RigidBody>();
            // Unlike the input fields below, a missing body gives 0 and not null, so a speed of 0
            // does not prove that the vehicle has a RigidBody.
            entry["speed"] = rb ? rb->speed() : 0.0f;
            Inputs* in = VehicleManager::inputsOf(v);
            entry["xAxis"] = in ? json(in->xAxis) : json(nullptr);
            entry["yAxis"] = in ? json(in->yAxis) : json(nullptr);
            entry["direction"] = in ? json(in->direction) : json(nullptr);
            entry["BreakPress"] = in ? json(in->BreakPress) : json(nullptr);
            list.push_back(std::move(entry));
        }
    }
    j["vehicles"] = list;
    return j;
}
}  // namespace

// A known name keeps its place in the list and only its function changes, so running
// addCoreSections() twice makes no duplicates.
void addSection(const std::string& name, Section fill) {
    for (auto& s : sections())
        if (s.first == name) {
            s.second = std::move(fill);
            return;
        }
    sections().emplace_back(name, std::move(fill));
}

void addCoreSections() {
    addSection("frame", [] { return json(engine::Engine::get().frameCount()); });
    addSection("scene", [] { return json(engine::Engine::get().activeScene().buildIndex()); });
    addSection("timeScale", [] { return json(engine::Time::timeScale()); });
    addSection("time", [] { return json(engine::Time::time()); });
    addSection("audioVolume", [] { return json(engine::AudioListener::volume()); });
    addSection("prefs", [] {
        json p = json::object();
        // Each stored value is a variant; visiting it hands over the type it holds, so a number is
        // written as a JSON number and a string as a string.
        for (auto& entry : engine::Prefs::store().all())
            std::visit([&p, &entry](auto x) { p[entry.first] = x; }, entry.second);
        return p;
    });
    addSection("level", levelSection);
    addSection("vehicle", vehicleSection);
    addSection("player", playerSection);
    // The log comes last: sections above may write to it while they are filled.
    addSection("log", [] { return json(engine::Log::take()); });
}

// A section's function must not call addSection() with a new name: the list could be reallocated
// while these loops walk it.
json take() {
    json j = json::object();
    std::vector<std::pair<std::string, json>> filled;
    for (auto& [name, fill] : sections()) {
        // Skipping by name and not by position lets sections registered after addCoreSections()
        // still run before the log is taken.
        if (name == "log") continue;
        filled.emplace_back(name, fill());
    }
    for (auto& [name, fill] : sections())
        if (name == "log") filled.emplace_back(name, fill());
    for (auto& [name, value] : filled) j[name] = std::move(value);
    return j;
}

}  // namespace StateDump
