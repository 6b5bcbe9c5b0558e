/*
 * Drives the frame loop and owns the two scenes, the active one and a persistent one that survives
 * scene changes. Components enter through wake(), which runs awake() and onEnable(), puts them on
 * the tick lists and queues their start(). Each frame runs due starts, physics steps, updates, the
 * scheduler and late updates, then carries out queued destroys and last a pending scene load.
 * Hooks may change the tree at any moment, so loops that call them walk snapshots of handles and
 * recheck state before each call.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/application.hpp"
#include "engine/core/input_tap.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace engine {
namespace {
Engine* g_current = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8;
// Bounds the rounds of starts or destroys that trigger more of the same; what is left stays queued
// for the next call.
constexpr int kMaxCascade = 64;

// Parents come before children. With activeOnly, an inactive node cuts off its whole subtree, but
// the ancestors of root are not looked at.
void preorder(GameObject& root, std::vector<Handle<GameObject>>& out, bool activeOnly) {
    if (activeOnly && !root.activeSelf()) return;
    out.emplace_back(&root);
    for (GameObject* c : root.children()) preorder(*c, out, activeOnly);
}

std::vector<Handle<GameObject>> rootHandles(const Scene& s) {
    std::vector<Handle<GameObject>> out;
    for (GameObject* r : s.roots()) out.emplace_back(r);
    return out;
}

std::vector<Handle<Component>> componentsOf(GameObject& o) {
    std::vector<Handle<Component>> out;
    out.reserve(o.components().size());
    for (auto& c : o.components()) out.emplace_back(c.get());
    return out;
}
}  // namespace

// The throw comes before g_current is set, so a refused second engine leaves the running one
// registered.
Engine::Engine() : active_(std::make_unique<Scene>("", -1)), persistent_(std::make_unique<Scene>("persistent", -1)) {
    if (g_current) throw std::logic_error("only one Engine may exist at a time");
    g_current = this;
    // Every run draws the same random numbers from the start.
    Random::setSeed(Random::kDefaultSeed);
    active_->live_ = true;
    persistent_->live_ = true;
}

// g_current is cleared last, so hooks run by the teardown can still reach Engine::get().
Engine::~Engine() {
    const InputTap::GameRuns game;
    unloadActive();
    for (auto& h : rootHandles(*persistent_)) destroyNow(h.get());
    scheduler_.clear();
    active_.reset();
    persistent_.reset();
    g_current = nullptr;
}

Engine& Engine::get() {
    if (!g_current) throw std::logic_error("no Engine is running");
    return *g_current;
}
Engine* Engine::current() { return g_current; }

// ---------------------------------------------------------------- lifecycle

void Engine::wake(Component& c) {
    Handle<Component> h(&c);
    if (!c.awoken_) {
        // Set before awake(), so that a nested wake() from inside the hook cannot run it twice.
        c.awoken_ = true;
        // Joins all three lists at first. A hook that is not overridden clears its ticks_ bit on
        // its first call, and compactTickLists() then drops the entry.
        fixedList_.emplace_back(&c);
        updateList_.emplace_back(&c);
        lateList_.emplace_back(&c);
        c.awake();
        // awake() may have deactivated the object; onEnable() then waits for the next activation,
        // without a second awake().
        if (!h || !c.object_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enabledState_) {
        // Set before the hook, so that a component disabling itself inside onEnable() gets its
        // onDisable().
        c.enabledState_ = true;
        c.onEnable();
        if (h && !c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

void Engine::objectActivated(GameObject& obj) {
    std::vector<Handle<GameObject>> order;
    preorder(obj, order, true);
    for (auto& ho : order) {
        GameObject* o = ho.get();
        // The snapshot can be stale: waking an earlier object may have switched this one off or
        // queued its destruction.
        if (!o || !o->activeInHierarchy() || o->destroyPending_) continue;
        for (auto& hc : componentsOf(*o)) {
            Component* c = hc.get();
            if (c && c->object_ == o && o->activeInHierarchy()) wake(*c);
        }
    }
}

void Engine::disableTree(GameObject& obj) {
    // Destroying is deferred, so obj outlives whatever the systems' callbacks do.
    for (EngineSystem* s : systems_) s->objectLeaving(obj);
    // obj may already be marked inactive (deactivation). Walk everything under it, not only what is active
    // now: a callback above (an exit) may have switched a child off, which leaves that child's components
    // enabled until they are told here. Components that were never enabled are skipped.
    std::vector<Handle<GameObject>> order;
    preorder(obj, order, false);
    for (auto& ho : order) {
        GameObject* o = ho.get();
        if (!o) continue;
        for (auto& hc : componentsOf(*o)) {
            Component* c = hc.get();
            if (!c) continue;
            scheduler_.stopRoutines(c);
            scheduler_.cancelCalls(c);
            if (c->enabledState_) {
                c->enabledState_ = false;
                c->onDisable();
            }
        }
    }
}

void Engine::objectDeactivated(GameObject& obj) { disableTree(obj); }

void Engine::componentAttached(Component& c) { wake(c); }

void Engine::componentEnabledChanged(Component& c) {
    GameObject* o = c.object_;
    // In a scene that is not live yet only the flag changes; doLoad() wakes the objects once the
    // scene is built.
    if (!o || !o->scene() || !o->scene()->isLive() || !o->activeInHierarchy()) return;
    if (c.enabled_) {
        wake(c);
    } else if (c.enabledState_) {
        c.enabledState_ = false;
        c.onDisable();
    }
}

void Engine::runStarts() {
    for (int round = 0; round < kMaxCascade && !startQueue_.empty(); ++round) {
        // The queue is moved out because start() can enable further components, which land in the
        // emptied queue and run in the next round.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& h : queue) {
            Component* c = h.get();
            if (!c) continue;
            // Cleared before the check below, so a component disabled ahead of its start() can be
            // queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->started_ || !c->enabledState_) continue;
            c->started_ = true;
            c->start();
        }
    }
}

// The raw pointers hold only until a hook runs, so setFocus() and shutdown() turn them into
// handles first.
std::vector<Component*> Engine::activeComponents() const {
    std::vector<Component*> out;
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (GameObject* r : s->roots()) {
            std::vector<Handle<GameObject>> order;
            preorder(*r, order, true);
            for (auto& h : order)
                for (auto& c : h->components())
                    if (c->enabledState_) out.push_back(c.get());
        }
    }
    return out;
}

// ---------------------------------------------------------------- destruction

void Engine::queueDestroy(GameObject* obj) {
    // The flag makes repeated requests harmless: an object is queued once.
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyObjects_.emplace_back(obj);
}

void Engine::queueDestroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    destroyComponents_.emplace_back(c);
}

// Disables the whole tree before the first onDestroy(), so hooks find nothing half enabled, then
// frees it from the top.
void Engine::destroyNow(GameObject* obj) {
    if (!obj) return;
    Handle<GameObject> h(obj);
    if (obj->scene() && obj->scene()->isLive() && obj->activeInHierarchy()) disableTree(*obj);
    std::vector<Handle<GameObject>> order;
    if (h) preorder(*obj, order, false);
    for (auto& ho : order) {
        if (!ho) continue;
        for (auto& hc : componentsOf(*ho)) {
            Component* c = hc.get();
            if (!c) continue;
            scheduler_.stopRoutines(c);
            scheduler_.cancelCalls(c);
            // Nothing enabled is freed unannounced, whatever state its object was left in.
            if (c->enabledState_) {
                c->enabledState_ = false;
                c->onDisable();
            }
            // A component that was never awoken gets no onDestroy(). Clearing the flag also
            // prevents a second call.
            if (c->awoken_) {
                c->awoken_ = false;
                c->onDestroy();
            }
        }
    }
    if (!h) return;
    // A child is owned by its parent and a root by its scene, so ownership is taken from whichever
    // applies. The object is out of the tree before it is freed.
    std::unique_ptr<GameObject> owned =
        obj->parent() ? obj->parent()->detachChild(obj) : (obj->scene() ? obj->scene()->release(obj) : nullptr);
    owned.reset();
}

void Engine::destroyComponentNow(Component* c) {
    if (!c) return;
    Handle<Component> h(c);
    if (c->enabledState_) {
        c->enabledState_ = false;
        c->onDisable();
    }
    if (h && c->awoken_) {
        c->awoken_ = false;
        c->onDestroy();
    }
    if (!h) return;
    // Comes after the hooks, so that whatever they scheduled is dropped as well.
    scheduler_.stopRoutines(c);
    scheduler_.cancelCalls(c);
    auto& comps = c->object_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            comps.erase(it);
            break;
        }
}

void Engine::processDestroys() {
    for (int round = 0; round < kMaxCascade && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++round) {
        // Hooks may queue more destroys, so each round works on a moved-out list. Components go
        // before objects.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& h : comps) destroyComponentNow(h.get());
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& h : objs) destroyNow(h.get());
    }
}

// ---------------------------------------------------------------- scenes

void Engine::setSceneBuilder(SceneBuilder builder, int sceneCount) {
    builder_ = std::move(builder);
    sceneCount_ = sceneCount;
}

void Engine::requestSceneLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount_) {
        Log::write("scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // The last valid request in a frame wins.
    pendingLoad_ = buildIndex;
}

void Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount_)
        throw std::out_of_range("scene " + std::to_string(buildIndex) + " is not in the build list");
    const InputTap::GameRuns game;
    doLoad(buildIndex);
}

void Engine::unloadActive() {
    for (auto& h : rootHandles(*active_)) destroyNow(h.get());
}

void Engine::doLoad(int buildIndex) {
    for (EngineSystem* s : systems_) s->sceneUnloading();
    unloadActive();
    // An empty live scene stands in while the builder runs, so active_ stays usable even if the
    // builder throws.
    active_ = std::make_unique<Scene>("", buildIndex);
    active_->live_ = true;
    auto scene = std::make_unique<Scene>("", buildIndex);
    if (builder_) builder_(*scene, buildIndex);
    active_ = std::move(scene);
    active_->live_ = true;
    for (auto& h : rootHandles(*active_))
        if (h && h->activeSelf()) objectActivated(*h);
    for (EngineSystem* s : systems_) s->sceneLoaded();
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    if (root->scene() == persistent_.get()) return;
    Scene* from = root->scene();
    // Only ownership moves: no hook runs, and components keep their enabled and started state.
    auto owned = from->release(root);
    if (!owned) return;
    owned->setSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

GameObject* Engine::find(std::string_view path) const {
    if (GameObject* o = active_->find(path)) return o;
    return persistent_->find(path);
}

// ---------------------------------------------------------------- frame

void Engine::tickList(std::vector<Handle<Component>>& list, unsigned flag, void (Component::*fn)()) {
    // Components added during the pass wait for the next one. Indexing is needed because an append
    // can reallocate the list.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].get();
        if (!c || !(c->ticks_ & flag) || !c->enabledState_ || !c->started_) continue;
        (c->*fn)();
    }
}

void Engine::compactTickLists() {
    auto prune = [](std::vector<Handle<Component>>& list, unsigned flag) {
        std::erase_if(list, [flag](const Handle<Component>& h) {
            Component* c = h.get();
            return !c || !(c->ticks_ & flag) || !c->awoken_;
        });
    };
    prune(fixedList_, Component::kFixed);
    prune(updateList_, Component::kUpdate);
    prune(lateList_, Component::kLate);
}

void Engine::frame(double realDt) {
    const InputTap::GameRuns game;
    ++frameCount_;
    realDt_ = realDt;
    gameDt_ = realDt * timeScale_;
    realTime_ += realDt;
    gameTime_ += gameDt_;

    mainThread_.drain();
    for (EngineSystem* s : systems_) s->beginFrame();
    runStarts();

    accumulator_ += gameDt_;
    int steps = 0;
    // With 1/60 s frames and a 0.02 s step, the first frame runs no step (0.0167), the second runs
    // one and carries 0.0133 over. The small tolerance keeps rounding from delaying a due step.
    while (accumulator_ + 1e-9 >= fixedDeltaTime_ && steps < kMaxPhysicsStepsPerFrame) {
        inFixed_ = true;
        tickList(fixedList_, Component::kFixed, &Component::fixedUpdate);
        for (EngineSystem* s : systems_) s->physicsStep(fixedDeltaTime_);
        inFixed_ = false;
        accumulator_ -= fixedDeltaTime_;
        ++steps;
        runStarts();
    }
    // Drops the backlog after a long frame: 1 s of game time runs 8 steps (0.16 s) and the other
    // 0.84 s is discarded, so physics cannot fall ever further behind.
    if (steps == kMaxPhysicsStepsPerFrame && accumulator_ > fixedDeltaTime_) accumulator_ = 0;

    runStarts();
    tickList(updateList_, Component::kUpdate, &Component::update);
    scheduler_.tick(gameTime_, realTime_, frameCount_);
    tickList(lateList_, Component::kLate, &Component::lateUpdate);
    for (EngineSystem* s : systems_) s->endFrame();

    processDestroys();
    compactTickLists();
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        // Reset before loading, so a load requested by a hook of the new scene is kept for the
        // next frame.
        pendingLoad_ = -1;
        doLoad(index);
    }
}

void Engine::runFrames(int n, double realDt) {
    for (int i = 0; i < n; ++i) frame(realDt);
}

// ---------------------------------------------------------------- platform

void Engine::setFocus(bool focused) {
    // The game's answers to it (letting go of what is held) are its own, not the player's.
    const InputTap::Call tap;
    if (tap) tap->focus(focused);
    Application::setFocusedState(focused);
    std::vector<Handle<Component>> comps;
    for (Component* c : activeComponents()) comps.emplace_back(c);
    for (auto& h : comps)
        if (Component* c = h.get(); c && c->enabledState_) c->onApplicationFocus(focused);
}

void Engine::shutdown() {
    const InputTap::GameRuns game;
    std::vector<Handle<Component>> comps;
    for (Component* c : activeComponents()) comps.emplace_back(c);
    // Every quit message goes out before the teardown starts, while both scenes are still whole.
    for (auto& h : comps)
        if (Component* c = h.get(); c && c->enabledState_) c->onApplicationQuit();
    for (EngineSystem* s : systems_) s->sceneUnloading();
    unloadActive();
    for (auto& h : rootHandles(*persistent_)) destroyNow(h.get());
    processDestroys();
}

void Engine::addSystem(EngineSystem* s) {
    // Systems are not owned and are called in the order they were added; adding one twice has no
    // effect.
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(EngineSystem* s) { std::erase(systems_, s); }

}  // namespace engine
