/*
 * Builds a JSON snapshot of what the player's screen and speakers present: camera, map, read-outs,
 * beacon, controls, sounds and objective texts. Small helpers each gather one part from live
 * singletons or a scene search, and section() joins them under fixed keys. install() registers
 * section() with the state dump under "hud". A part whose source is absent generally comes out as
 * null, so the set of top-level keys stays the same from one snapshot to the next.
 */
#include "game/aids/hud_dump.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/joystick.hpp"
#include "game/aids/state_dump.hpp"
#include "game/core/constants.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/mini_map_manager.hpp"
#include "game/ingame/objective_beacon.hpp"
#include "game/ingame/speedo_meter.hpp"
#include "game/ingame/ui_manager.hpp"

using nlohmann::json;

namespace HudDump {
namespace {
json pathOf(const engine::GameObject* o) { return o ? json(o->path()) : json(nullptr); }

json cameraPart() {
    // Without a camera controller the whole part is null. With one, a missing follow camera gives
    // null for distance, height and target but false for followEnabled, so a null distance tells
    // "no camera" from "camera switched off".
    CameraControler* cc = CameraControler::instance;
    if (!cc) return nullptr;
    engine::FollowCamera* follow = cc->cam.get();
    engine::OrbitCamera* orbit = cc->orbitCam.get();
    return {{"view", cc->view()},
            {"onFoot", cc->onFoot()},
            {"count", cc->count},
            {"inTunnel", cc->inTunnel},
            {"distance", follow ? json(follow->distance) : json(nullptr)},
            {"height", follow ? json(follow->height) : json(nullptr)},
            {"target", pathOf(follow ? follow->target.get() : nullptr)},
            {"followEnabled", follow && follow->enabled()},
            {"orbitEnabled", orbit && orbit->enabled()}};
}

json mapPart() {
    json markers = json::array();
    for (engine::MapItem* m : engine::MapItem::shown()) markers.push_back(m->gameObject().path());
    json target = nullptr;
    // Managers without a target are passed over, and the first that has one settles the answer,
    // even if the object behind it is gone and the path comes out null.
    for (engine::Component* c : engine::Engine::get().activeComponents())
        if (auto* m = dynamic_cast<MiniMapManager*>(c); m && m->target) {
            target = pathOf(m->target->target());
            break;
        }
    return {{"target", target}, {"markers", markers}};
}

// Depth of search is per root: the roots are taken in scene order and the first with a match wins,
// so with several T in the scene the later ones go unnoticed. Null when there is none.
template <class T>
T* findInScene() {
    for (engine::GameObject* r : engine::Engine::get().activeScene().roots()) {
        std::vector<T*> found;
        r->getComponentsInChildren(found);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

json text(const engine::Handle<engine::Text>& t) { return t ? json(t->text) : json(nullptr); }

// What the read-outs show: the speed with its unit, the gear, the task counter's label.
json speedometerPart() {
    const SpeedoMeter* s = findInScene<SpeedoMeter>();
    if (!s) return nullptr;
    const engine::Text* stage = s->stageText.get();
    // The stage text counts only while its object is active in the hierarchy; the other texts are
    // reported even if hidden.
    return {{"speed", text(s->speedText)}, {"unit", text(s->unitText)}, {"gear", text(s->gearText)},
            {"tasks", text(s->taskText)},
            {"stage", stage && stage->gameObject().activeInHierarchy() ? json(stage->text) : json(nullptr)}};
}

json beaconPart() {
    const ObjectiveBeacon* b = findInScene<ObjectiveBeacon>();
    // Three outcomes: null for no beacon in the scene, showing false with a null position for a
    // hidden one, and otherwise the position as an array [x, y, z].
    if (!b) return nullptr;
    if (!b->showing()) return {{"showing", false}, {"position", nullptr}};
    const glm::vec3 p = b->place();
    return {{"showing", true}, {"position", {p.x, p.y, p.z}}};
}

// The on-screen controls as they look: the buttons shown pressed (by a finger, or lit by a key or a pad
// doing what they do) and the sticks shown, where their handles are and whether they are lit.
json controlsPart(const UIManager& ui) {
    json pressed = json::array(), sticks = json::array();
    std::vector<engine::Button*> buttons;
    ui.gameObject().getComponentsInChildren(buttons, false);
    for (const engine::Button* b : buttons)
        if (b->isActiveAndEnabled() && b->looksPressed()) pressed.push_back(b->gameObject().path());
    std::vector<engine::Joystick*> found;
    ui.gameObject().getComponentsInChildren(found, false);
    for (const engine::Joystick* j : found) {
        if (!j->isActiveAndEnabled()) continue;
        const glm::vec2 v = j->shown();
        sticks.push_back({{"path", j->gameObject().path()}, {"shown", {v.x, v.y}}, {"lit", j->lit()}});
    }
    return {{"pressed", pressed}, {"sticks", sticks}};
}

json soundsPart() {
    // An empty array can mean that nothing was recorded or that there is no audio system or
    // recorder.
    json out = json::array();
    engine::AudioSystem* audio = engine::AudioSystem::current();
    engine::AudioOutput* rec = audio ? audio->recorder() : nullptr;
    if (!rec) return out;
    for (const engine::AudioCall& c : rec->take())
        out.push_back({{"source", c.source}, {"call", c.call}, {"clip", c.clip}, {"heard", c.heard}});
    return out;
}
}  // namespace

json section() {
    json j;
    UIManager* ui = UIManager::instance;
    json visible = json::array();
    // These stay null without a UI manager, while visible stays an empty array.
    json objective = nullptr, mini = nullptr, miniIn = nullptr, bar = nullptr, controls = nullptr;
    if (ui) {
        for (auto& [name, get] : UIManager::references())
            if (engine::GameObject* o = get(*ui); o && o->activeInHierarchy()) visible.push_back(name);
        if (ui->objectiveDialogeText) objective = ui->objectiveDialogeText->text;
        mini = ui->miniObjectiveText();
        // Null unless both the object and its Animator exist, so false really means the "slidein"
        // flag is off.
        if (engine::GameObject* m = ui->miniObjective.get())
            if (auto* anim = m->getComponent<engine::Animator>()) miniIn = anim->getBool("slidein");
        bar = ui->parkingBarLevel();
        controls = controlsPart(*ui);
    }
    j["objective"] = objective;
    j["visible"] = visible;
    j["miniObjective"] = mini;
    j["miniObjectiveIn"] = miniIn;
    j["parkingBar"] = bar;
    j["steering"] = {{"isSteeringWheel", Constants::isSteeringWheel},
                     {"isSteerButton", Constants::isSteerButton},
                     {"isSteertilt", Constants::isSteertilt}};
    j["camera"] = cameraPart();
    j["map"] = mapPart();
    j["sounds"] = soundsPart();
    j["speedometer"] = speedometerPart();
    j["beacon"] = beaconPart();
    // The ui test comes first, so without a UI manager the end status is not asked and failReason
    // is null.
    const bool failed = ui && Game_EndStatus_Manager::failed();
    j["failReason"] = failed ? json(Game_EndStatus_Manager::failReason()) : json(nullptr);
    j["controls"] = controls;
    return j;
}

// Passes the function, not its result: the values are read when section() is called, not at
// installation.
void install() { StateDump::addSection("hud", section); }

}  // namespace HudDump
