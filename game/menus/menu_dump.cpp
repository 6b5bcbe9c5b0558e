/*
 * Registers a callback that describes the active scene's menus as JSON. It looks for each menu
 * component in turn and adds that component's keys only if it is found, so the keys present depend
 * on the scene. The list of open dialogs is gathered along the way and is written even when empty.
 */
#include "game/menus/menu_dump.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/aids/state_dump.hpp"
#include "game/menus/level_selection_script.hpp"
#include "game/menus/main_menu_scipt.hpp"
#include "game/menus/mode_selection.hpp"
#include "game/menus/vehicle_selection.hpp"

using nlohmann::json;

namespace {
// Takes the first match in the order of the scene's roots, or null if no root has one.
template <class T>
T* findInScene() {
    for (engine::GameObject* r : engine::Engine::get().activeScene().roots()) {
        std::vector<T*> found;
        r->getComponentsInChildren(found);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

// Needs the object's parents to be active too, unlike the activeSelf() test in face().
bool on(const engine::Handle<engine::GameObject>& h) { return h && h->activeInHierarchy(); }

// The face a toggle shows, whether or not its dialog is open.
json face(const engine::Handle<engine::GameObject>& a, const char* aName, const engine::Handle<engine::GameObject>& b,
          const char* bName) {
    // If both are active the first name wins; if neither is, the result is JSON null.
    if (a && a->activeSelf()) return aName;
    if (b && b->activeSelf()) return bName;
    return nullptr;
}

void dialog(json& list, const char* name, const engine::Handle<engine::GameObject>& h) {
    if (on(h)) list.push_back(name);
}
}  // namespace

void addMenuDumpSection() {
    // Captures nothing and searches afresh on each run, so no pointer is kept across a scene
    // change.
    StateDump::addSection("menu", [] {
        json m = json::object();
        json dialogs = json::array();
        if (auto* mm = findInScene<MainMenuScipt>()) {
            m["toggles"] = {{"transmission", face(mm->TAuto, "automatic", mm->TManual, "manual")},
                            {"sound", face(mm->soundOn, "on", mm->soundOff, "off")},
                            {"music", face(mm->musicOn, "on", mm->musicOff, "off")}};
            dialog(dialogs, "SettingDialoge", mm->SettingDialoge);
            dialog(dialogs, "ExitDialoge", mm->ExitDialoge);
        }
        if (auto* ms = findInScene<ModeSelection>()) m["mode"] = ms->free ? "free" : "career";
        if (auto* ls = findInScene<LevelSelectionScript>()) {
            m["selectedLevel"] = ls->prevlevelNum;
            json locked = json::array();
            // Levels count from 1 while children count from 0, hence the inclusive bound: ten
            // children check levels 1 to 10. Without levelsLock the loop does not run and the list
            // stays empty.
            for (int n = 1; ls->levelsLock && n <= static_cast<int>(ls->levelsLock->childCount()); ++n)
                if (ls->isLocked(n)) locked.push_back(n);
            m["lockedLevels"] = locked;
            dialog(dialogs, "lockDialog", ls->lockDialog);
        }
        if (auto* vs = findInScene<vehicleSelection>()) {
            // Stays -1 if no vehicle is active; if several are, the last one counts.
            int shown = -1;
            for (int i = 0; i < vs->vehicleCount(); ++i)
                if (vs->vehicle->child(static_cast<size_t>(i))->activeSelf()) shown = i;
            json bars = json::array();
            // A missing bar adds a null instead of being left out, so the order speed, engine,
            // steer, power holds.
            for (auto& b : {vs->SpeedBar, vs->engineBar, vs->SteerBar, vs->Powerbar})
                bars.push_back(b ? json(b->fillAmount()) : json(nullptr));
            m["garage"] = {{"vehicle", shown},
                           {"price", vs->vehicleprice ? json(vs->vehicleprice->text) : json(nullptr)},
                           {"priceShown", on(vs->Buybtn)},
                           {"cash", vs->cashtext ? json(vs->cashtext->text) : json(nullptr)},
                           {"locked", on(vs->vehiclelock)},
                           {"bars", bars}};
            dialog(dialogs, "lockedDialoge", vs->lockedDialoge);
            dialog(dialogs, "cashWaringDialoge", vs->cashWaringDialoge);
            dialog(dialogs, "ConratulationDialoge", vs->ConratulationDialoge);
        }
        // Assigned last because this stores a copy: names pushed afterwards would not reach the
        // dump.
        m["dialogs"] = dialogs;
        return m;
    });
}
