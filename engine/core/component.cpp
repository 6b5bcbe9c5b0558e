/*
 * Passes a component's timed calls, routines and destruction on to the engine, registering calls
 * and routines under the component so that its destructor can drop those still waiting.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/core/log.hpp"

namespace engine {

Component::~Component() {
    // A component that forgot to unsubscribe must not be called after it is gone.
    EventBase::purgeOwner(dynamic_cast<const void*>(this));
    // A component may be destroyed when there is no current engine.
    if (Engine* e = Engine::current()) {
        e->scheduler().cancelCalls(this);
        e->scheduler().stopRoutines(this);
    }
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    // Set before the engine is told, so that it sees the new state.
    enabled_ = e;
    if (Engine* eng = Engine::current()) eng->componentEnabledChanged(*this);
}

void Component::scheduleCall(const CallKey& key, std::function<void()> fn, float delay, float period) {
    Engine& e = Engine::get();
    // The scheduler takes an absolute game time: at 10 s, a delay of 2.5 falls due at 12.5 and a
    // negative one at 10.
    e.scheduler().scheduleCall(this, key, std::move(fn), e.gameTime() + (delay > 0 ? delay : 0.0), period);
}

bool Component::callPending(const CallKey& key) const { return Engine::get().scheduler().callPending(key); }
void Component::cancelCall(const CallKey& key) { Engine::get().scheduler().cancelCall(key); }
void Component::cancelInvoke() { Engine::get().scheduler().cancelCalls(this); }

void Component::startRoutine(Routine r) {
    // Only the object's activity counts here, not enabled_; a refused routine is dropped, not kept
    // for later.
    if (!object_ || !object_->activeInHierarchy()) {
        Log::write(std::string("routine not started: '") + (object_ ? object_->name : "?") + "' is inactive");
        return;
    }
    Engine::get().scheduler().startRoutine(this, std::move(r));
}

void Component::stopAllRoutines() { Engine::get().scheduler().stopRoutines(this); }

void Component::destroy(GameObject* o) {
    if (o) Engine::get().queueDestroy(o);
}
void Component::destroy(Component* c) {
    if (c) Engine::get().queueDestroy(c);
}

}  // namespace engine
