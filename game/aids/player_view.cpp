/*
 * Rebuilds a snapshot of the level from live engine objects, which the driving code then reads
 * through the PlayerView fields. look() goes from the HUD to the map markers, the vehicles and the
 * character, and last to the stones; that order matters because the stone search measures from the
 * poses just taken. The current lists are refilled on each look, while the stones seen earlier are
 * carried over between calls in remembered_. The two query methods differ in source:
 * otherVehicle() searches the list look() left behind, and stonesNear() scans the engine's active
 * components afresh.
 */
#include "game/aids/player_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/aids/hud_reach.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;

namespace {
// A handle whose object is gone counts as not shown, so callers need no null check of their own.
bool shown(const engine::Handle<GameObject>& h) {
    const GameObject* o = h.get();
    return o && o->activeInHierarchy();
}

// Height is ignored, so a nose-up vehicle keeps its heading. The range is -180 to 180: facing +z
// gives 0, +x gives 90 and -x gives -90.
float headingOf(const GameObject& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

PlayerView::Pose poseOf(const GameObject& o) {
    PlayerView::Pose p;
    // The rest of the pose is filled in even for an inactive object, so readers must test seen
    // before relying on the position.
    p.seen = o.activeInHierarchy();
    p.position = o.transform().position();
    p.heading = headingOf(o);
    // Without a rigid body both speeds stay 0. Reversing at 2 m/s gives speed 2 and forwardSpeed
    // -2.
    if (auto* rb = o.getComponent<engine::RigidBody>()) {
        const glm::vec3 v = rb->velocity();
        p.speed = glm::length(v);
        p.forwardSpeed = glm::dot(v, o.transform().forward());
    }
    return p;
}

/// World x and z bounds of what is drawn flat (under 20 cm tall) below a place.
void padOf(const GameObject& place, glm::vec2& lo, glm::vec2& hi) {
    // lo and hi are only widened here, so the caller must start them inverted (lo huge, hi hugely
    // negative). They stay inverted when nothing flat is found, which is how look() tells that
    // there is no pad.
    std::vector<engine::MeshRenderer*> renderers;
    place.getComponentsInChildren(renderers, false);
    for (const engine::MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->vertices.empty()) continue;
        const glm::mat4 m = r->transform().localToWorld();
        glm::vec3 a(1e30f), b(-1e30f);
        for (const auto& v : r->mesh->vertices) {
            const glm::vec3 w(m * glm::vec4(v.position, 1.0f));
            a = glm::min(a, w);
            b = glm::max(b, w);
        }
        // Height is measured in world space for each renderer by itself, so a post beside a
        // painted pad is skipped without losing the pad, and flat pieces at different heights
        // still join into one area.
        if (b.y - a.y > 0.2f) continue;
        lo = glm::min(lo, glm::vec2(a.x, a.z));
        hi = glm::max(hi, glm::vec2(b.x, b.z));
    }
}

/// The solid shape a stone-looking part belongs to: the part's own collider or its nearest parent's.
const engine::Collider* solidOf(const GameObject& part) {
    // Triggers and terrain are passed over and the climb goes on, so a stone-coloured patch of
    // ground does not make the whole terrain a stone.
    for (const GameObject* o = &part; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* col = dynamic_cast<const engine::Collider*>(c.get());
                col && col->isActiveAndEnabled() && !col->isTrigger() && col->kind() != engine::Collider::Kind::Terrain)
                return col;
    return nullptr;
}

/// World bounds of a box collider's shape (other shapes: a metre round their centre).
void boundsOf(const engine::Collider& c, glm::vec3& lo, glm::vec3& hi) {
    // The half size is in the collider's local space; the object's scale is applied with the
    // matrix below.
    glm::vec3 half(0.5f);
    if (c.kind() == engine::Collider::Kind::Box) half = static_cast<const engine::BoxCollider&>(c).size() * 0.5f;
    const glm::mat4 m = c.transform().localToWorld();
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    // The three low bits of i choose the sign on x, y and z: i = 5 is +x, -y, +z. All eight
    // corners are needed because a turned box has wider world bounds: 2 m square turned by 45
    // degrees spans about 2.83 m.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = c.center() + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                        i & 4 ? half.z : -half.z);
        const glm::vec3 w(m * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

bool dustOn(const GameObject& stone) {
    std::vector<engine::ParticleSystem*> effects;
    stone.getComponentsInChildren(effects, false);
    for (const engine::ParticleSystem* e : effects)
        if (e->isActiveAndEnabled()) return true;
    return false;
}

/// The first object under root tagged as the door zone.
GameObject* doorZoneOf(GameObject* root) {
    // Null is accepted because look() passes the current vehicle even when there is none. The
    // search goes depth first and tests a child before its descendants; root's own tag is not
    // tested.
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
        if (c->compareTag("HandleTrigger")) return c;
        if (GameObject* f = doorZoneOf(c)) return f;
    }
    return nullptr;
}
}  // namespace

void PlayerView::look() {
    UIManager* ui = UIManager::instance;
    inLevel = ui != nullptr;
    // Cleared before the HUD is read, so that without a UIManager the dialogs and panels read as
    // closed and ended() is false.
    objectiveOpen = howToPlayOpen = helpOpen = pauseOpen = levelComplete = levelFailed = timeUp = loading = false;
    nextLevelOffered = false;
    drivingControls = toolControls = onFootControls = false;
    objective.clear();
    miniObjective.clear();
    tasksDone = -1.0f;
    if (ui) {
        objectiveOpen = shown(ui->ObjectiveDialoge);
        howToPlayOpen = shown(ui->HowToPlayDialoge);
        helpOpen = shown(ui->helpScreen);
        pauseOpen = shown(ui->PauseDialoge);
        levelComplete = shown(ui->GameCompleteDialoge);
        levelFailed = shown(ui->GameFailDialoge);
        timeUp = shown(ui->TimeUpDialoge);
        loading = shown(ui->loading);
        nextLevelOffered = levelComplete && shown(ui->NextLevelButton);
        drivingControls = shown(ui->VehicleControls);
        toolControls = shown(ui->VehicleToolControls);
        onFootControls = shown(ui->ThirdPersonControls);
        // Read whether or not the dialog is open, so the objective stays known after it is closed.
        if (const engine::Text* t = ui->objectiveDialogeText.get()) objective = t->text;
        if (const engine::Slider* bar = ui->taskBar.get(); bar && bar->gameObject().activeInHierarchy())
            tasksDone = bar->value();
        if (GameObject* m = ui->miniObjective.get(); m && m->childCount() > 0)
            if (auto* t = m->child(0)->getComponent<engine::Text>()) miniObjective = t->text;
        toolSticks.clear();
        if (toolControls)
            if (GameObject* tools = ui->VehicleToolControls.get()) {
                std::vector<engine::Joystick*> sticks;
                tools->getComponentsInChildren(sticks, false);
                for (engine::Joystick* j : sticks) toolSticks.push_back({j, j->horizontalAxis, j->verticalAxis});
            }
        walkStick.reset();
        if (GameObject* tp = ui->ThirdPersonControls.get()) {
            std::vector<engine::Joystick*> sticks;
            tp->getComponentsInChildren(sticks, false);
            if (!sticks.empty()) walkStick = sticks.front();
        }
    }
    // A full-screen ad shows its close button.
    adOnScreen = HudReach::tryReach(HudReach::parseWanted("closeAd"), HudReach::Lists::Any) != nullptr;

    // Pointers into targets, and into stones further on, do not outlive this refill; code that
    // keeps something between frames must keep the object's handle.
    targets.clear();
    for (engine::MapItem* m : engine::MapItem::shown())
        if (m->icon == "target") {
            Marker mk{m->mapPosition(), m->icon, &m->gameObject()};
            glm::vec2 lo(1e30f), hi(-1e30f);
            padOf(m->gameObject(), lo, hi);
            // Both corners are set together or not at all. Left alone they keep their inverted
            // defaults, and hasPad() is false.
            if (lo.x <= hi.x) mk.padMin = lo, mk.padMax = hi;
            targets.push_back(mk);
        }

    VehicleManager* vm = VehicleManager::instance;
    GameObject* v = vm ? vm->currentVehicle.get() : nullptr;
    vehicle = v;
    vehicleName = v ? v->name : std::string();
    vehiclePose = v ? poseOf(*v) : Pose{};
    doorZone = doorZoneOf(v);
    otherVehicles.clear();
    if (vm)
        for (GameObject* other : vm->gameObject().children())
            if (other != v && other->activeInHierarchy()) otherVehicles.push_back(other);
    GameObject* p = vm ? vm->chracterPlayer.get() : nullptr;
    character = p;
    characterPose = p ? poseOf(*p) : Pose{};
    const engine::Camera* cam = engine::Camera::main();
    // With no main camera the last heading is kept.
    if (cam) cameraHeading = headingOf(cam->gameObject());
    lookForStones(cam);
}

void PlayerView::lookForStones(const engine::Camera* cam) {
    stones.clear();
    // While the vehicle is active its position is the centre of the search, even if the character
    // is elsewhere.
    const Pose& me = vehiclePose.seen ? vehiclePose : characterPose;
    if (!me.seen) return;
    // Stone-looking parts, gathered into the solid things they belong to.
    std::vector<const engine::Collider*> solids;
    for (const engine::MeshRenderer* r : engine::MeshRenderer::active()) {
        if (!r->material || r->material->name != "stone") continue;
        const engine::Collider* c = solidOf(r->gameObject());
        // Several stone parts may share one collider; it is listed once.
        if (!c || std::find(solids.begin(), solids.end(), c) != solids.end()) continue;
        // Distance is taken across the ground, so height does not count against the range.
        if (glm::distance(glm::vec2(c->transform().position().x, c->transform().position().z),
                          glm::vec2(me.position.x, me.position.z)) > kStoneSight)
            continue;
        solids.push_back(c);
    }
    // Without a camera, the eye is taken 3 m above the vehicle or character.
    const glm::vec3 eye = cam ? cam->transform().position() : me.position + glm::vec3(0.0f, 3.0f, 0.0f);
    for (const engine::Collider* c : solids) {
        Stone s;
        GameObject& o = c->gameObject();
        s.object = &o;
        glm::vec3 lo, hi;
        boundsOf(*c, lo, hi);
        s.centre = (lo + hi) * 0.5f;
        s.halfSize = glm::vec2(hi.x - lo.x, hi.z - lo.z) * 0.5f;
        s.loose = o.getComponentInParent<engine::RigidBody>() != nullptr;
        s.dusty = dustOn(o);
        // In sight unless something that stands still, other than a stone, is in the way.
        const glm::vec3 d = s.centre - eye;
        const float far = glm::length(d);
        // Reaching the ground just short of it still shows it.
        const float reach = far - glm::length(s.halfSize) - 0.5f;
        engine::RaycastHit hit;
        // A stone 20 m off with half sizes of 1 m gives a reach of 20 - 1.41 - 0.5, about 18.1 m,
        // so the ray ends before the stone itself. Requiring more than 0.1 m also keeps far above
        // zero for the division. Hits on rigid bodies do not hide a stone, since they may move
        // away, nor do other stones in the list.
        if (reach > 0.1f && engine::Physics::raycast(eye, d / far, hit, reach) && !hit.rigidbody &&
            std::find(solids.begin(), solids.end(), hit.collider) == solids.end())
            continue;
        stones.push_back(s);
    }
    // What was seen a moment ago is still there as far as the player knows, unless it is gone from sight
    // where it stood.
    const double now = engine::Time::realtimeSinceStartup();
    for (const Stone& s : stones) {
        auto it = std::find_if(remembered_.begin(), remembered_.end(),
                               [&s](const Seen& r) { return r.stone.object.get() == s.object.get(); });
        // One entry per object: a fresh sighting replaces the old position and restarts its time.
        if (it != remembered_.end())
            *it = {s, now};
        else
            remembered_.push_back({s, now});
    }
    // Destroyed or inactive stones are dropped at once, others 120 s after their last sighting.
    // This is not reached when neither vehicle nor character is active, so the memory then waits
    // untouched.
    std::erase_if(remembered_, [now](const Seen& r) {
        const GameObject* o = r.stone.object.get();
        return !o || !o->activeInHierarchy() || now - r.at > kStoneMemory;
    });
    // Stones seen in this look carry exactly now and are already listed; the strict comparison
    // adds just the older ones, so no stone appears twice.
    for (const Seen& r : remembered_)
        if (r.at < now) stones.push_back(r.stone);
}

GameObject* PlayerView::otherVehicle(const std::string& name) const {
    // Handles are resolved again because a vehicle may have been destroyed since look(). The first
    // match wins when names repeat.
    for (const auto& h : otherVehicles)
        if (GameObject* o = h.get(); o && o->name == name) return o;
    return nullptr;
}

std::vector<glm::vec3> PlayerView::stonesNear(const glm::vec3& centre, float radius) const {
    // What looks like a loose stone: a rock-coloured thing that can move.
    std::vector<glm::vec3> out;
    // Neither line of sight nor remembered_ plays a part here. The body and the stone material
    // must be on the same object, and kinematic bodies are left out.
    for (engine::Component* c : engine::Engine::get().activeComponents()) {
        auto* rb = dynamic_cast<engine::RigidBody*>(c);
        if (!rb || rb->isKinematic) continue;
        const GameObject& o = rb->gameObject();
        const auto* look = o.getComponent<engine::MeshRenderer>();
        if (!look || !look->material || look->material->name != "stone") continue;
        const glm::vec3 p = o.transform().position();
        if (glm::length(glm::vec2(p.x - centre.x, p.z - centre.z)) <= radius) out.push_back(p);
    }
    // The radius above ignores height but this order does not: a stone 5 m straight overhead
    // passes a 1 m radius, yet comes after one 0.9 m to the side.
    std::sort(out.begin(), out.end(), [&centre](const glm::vec3& a, const glm::vec3& b) {
        return glm::distance(a, centre) < glm::distance(b, centre);
    });
    return out;
}
