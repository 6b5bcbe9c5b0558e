#include "game/missions/dumper_tool_working.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;
using LM = LevelManager;

namespace {
/// A part turned about its local x within 0..max; its y angle stays, its z goes to 0. The new x angle.
float raise(engine::Handle<GameObject>& part, float degrees, float max) {
    GameObject* p = part.get();
    if (!p) return 0.0f;
    const glm::vec3 e = p->transform().localEulerAngles();
    const float x = std::clamp(e.x + degrees, 0.0f, max);
    p->transform().setLocalEulerAngles({x, e.y, 0.0f});
    return x;
}
bool active(const engine::Handle<GameObject>& h) {
    const GameObject* o = h.get();
    return o && o->activeSelf();
}
void setActive(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}
constexpr const char* kTippedShort = "The load was tipped out short of the dump site.";
constexpr const char* kTippedEarly = "The load was tipped out before the loading was done.";
/// metres behind the body's hinge where the sand lands
constexpr float kSandLandsBehind = 1.8f;
}  // namespace

void DumperToolWorking::update() {
    if (!gameObject().compareTag("Vehicle")) return;
    // No dead zone: the stick's value is used as it is.
    // Only while the HUD shows the tool controls (a rig without a HUD always answers).
    const UIManager* ui = UIManager::instance;
    const GameObject* panel = ui ? ui->VehicleToolControls.get() : nullptr;
    const float v = !panel || panel->activeInHierarchy() ? engine::Input::getAxis("Vertical1") : 0.0f;
    const float dt = engine::Time::deltaTime();
    const GameObject* back = dumperBack.get();
    const float before = back ? back->transform().localEulerAngles().x : 0.0f;
    const float a = raise(dumperBack, dumperBackSpeed * dt * v, kBodyMax);
    raise(dumperBackBar, dumperBackBarSpeed * dt * v, kBarMax);
    if (GameObject* gate = tailgate.get(); gate && a != before) {
        const glm::vec3 e = gate->transform().localEulerAngles();
        gate->transform().setLocalEulerAngles({-std::min(a * kTailgateSwing, kTailgateOpen), e.y, 0.0f});
    }
    if (a >= kDumpAngle && !ActivateParticles && (active(dumperSand) || active(DumperStones))) {
        ActivateParticles = true;
        setActive(dumperParticles, true);
        // The load slides out wherever the body tips it.
        const bool sand = active(dumperSand);
        tipOutStones();
        if (sand) startRoutine(empty(0.0f));
        if (!atDumpSite_) {
            // The player watches it go, then hears what it means.
            invoke(&DumperToolWorking::LoadLost, kLoadLostAfter);
            return;
        }
        if (sand) return;  // a load of sand counts once it has run out
        LM::dumperTasks += 1;
        if (UIManager* ui = UIManager::instance) ui->AddTask();
        if (LM::dumperStonesTasks + LM::dumperTasks + LM::excavatorTasks >= LM::totalTasks)
            invoke(&DumperToolWorking::LevelComplete, 4.0f);
        else if (a >= kSpillAngle)
            Game_EndStatus_Manager::failLevel(kTippedEarly);
    }
    if (a < kDumpAngle && ActivateParticles) {
        ActivateParticles = false;
        setActive(dumperParticles, false);
    }
}

void DumperToolWorking::tipOutStones() {
    GameObject* load = DumperStones.get();
    if (!load || !load->activeSelf()) return;
    for (GameObject* stone : load->children()) {
        // A hidden load is only the mark that the truck is loaded: the stones themselves ride loose in
        // the body (the excavator's), and they slide out by themselves.
        if (!stone->activeSelf()) continue;
        stone->setParent(nullptr, true);
        stone->addComponent<engine::BoxCollider>();
        auto* rb = stone->addComponent<engine::RigidBody>();
        rb->mass = kLooseStoneMass;
        rb->drag = 0.1f;
        rb->angularDrag = 0.5f;
    }
    // What has left the body is no longer its load.
    load->setActive(false);
}

engine::Routine DumperToolWorking::empty(float target) {
    co_await engine::waitSeconds(0.01);
    fillingSpeedCounter = -0.01f;
    counter += fillingSpeedCounter;
    if (GameObject* heap = dumperSand.get()) {
        const glm::vec3 s = heap->transform().localScale();
        heap->transform().setLocalScale({s.x, s.y + fillingSpeedCounter, s.z});
    }
    landSand();
    if (counter <= target) {
        counter = 1.0f;
        stopAllRoutines();
        // It has all run out: the body is empty, ready for a heap of its own again.
        if (GameObject* heap = dumperSand.get()) {
            heap->setActive(false);
            heap->transform().setLocalScale(glm::vec3(1.0f));
        }
        sandDumped();
    } else {
        startRoutine(empty(kEmptyTarget));
    }
}

void DumperToolWorking::sandDumped() {
    if (!atDumpSite_) return;  // tipped out on the way: the level has failed already
    LM::dumperTasks += 1;
    if (UIManager* ui = UIManager::instance) ui->AddTask();
    // Counted as a load of stones is: stones that came aboard with the sand count too.
    if (LM::dumperStonesTasks + LM::dumperTasks + LM::excavatorTasks >= LM::totalTasks)
        invoke(&DumperToolWorking::LevelComplete, 4.0f);
    else
        Game_EndStatus_Manager::failLevel(kTippedEarly);
}

void DumperToolWorking::landSand() {
    GameObject* pile = landedSand_.get();
    const GameObject* back = dumperBack.get();
    if (!pile) {
        engine::Scene* scene = gameObject().scene();
        if (!scene || !back) return;
        // A heap of its own on the ground behind the body, which stays where it fell.
        pile = scene->createObject("DumpedSand");
        glm::vec3 at = back->transform().position() - transform().forward() * kSandLandsBehind;
        if (const engine::Terrain* ground = engine::Terrain::activeTerrain()) at.y = ground->sampleHeight(at);
        pile->transform().setPosition(at);
        pile->transform().setRotation(transform().rotation());
        pile->transform().setLocalScale({2.2f, 0.0f, 2.0f});
        auto* look = pile->addComponent<engine::MeshRenderer>();
        std::vector<engine::MeshRenderer*> heap;
        if (const GameObject* sand = dumperSand.get()) sand->getComponentsInChildren(heap);
        if (!heap.empty()) {
            look->mesh = heap.front()->mesh;
            look->material = heap.front()->material;
        }
        landedSand_ = pile;
    }
    const glm::vec3 s = pile->transform().localScale();
    const float height = s.y + kLandedSandStep;
    glm::vec3 at = pile->transform().position();
    at.y += (height - s.y) / 2.0f;  // its foot stays on the ground
    pile->transform().setPosition(at);
    pile->transform().setLocalScale({s.x, height, s.z});
}

void DumperToolWorking::LevelComplete() { EventManager::GameCompleteEvent.raise(); }

void DumperToolWorking::LoadLost() { Game_EndStatus_Manager::failLevel(kTippedShort); }

void DumperToolWorking::reflect(engine::Reflector<DumperToolWorking>& r) {
    using D = DumperToolWorking;
    r.field("dumperBack", &D::dumperBack)
        .field("dumperBackBar", &D::dumperBackBar)
        .field("dumperBackSpeed", &D::dumperBackSpeed)
        .field("dumperBackBarSpeed", &D::dumperBackBarSpeed)
        .field("ActivateParticles", &D::ActivateParticles)
        .field("fillingSpeedCounter", &D::fillingSpeedCounter)
        .field("counter", &D::counter)
        .field("dumperSand", &D::dumperSand)
        .field("dumperParticles", &D::dumperParticles)
        .field("DumperStones", &D::DumperStones)
        .field("tailgate", &D::tailgate);
    r.op("LevelComplete", &D::LevelComplete)
        .op("LoadLost", &D::LoadLost)
        .op("DumpSiteReached", &D::DumpSiteReached);
}
