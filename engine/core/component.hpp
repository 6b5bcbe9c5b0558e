#pragma once
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Collider;
struct Collision;

/// Identifies a member function of a component for delayed calls (compare, cancel, "is it pending").
struct CallKey {
    const void* owner = nullptr;
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const CallKey& o) const {
        return owner == o.owner && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
    }
};

/// Base of every behaviour attached to a game object. The engine calls the hooks below; a component
/// that does not override update(), fixedUpdate() or lateUpdate() is dropped from that tick list.
class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    /// True between onEnable() and onDisable().
    bool isActiveAndEnabled() const { return enabledState_; }
    bool hasStarted() const { return started_; }
    /// The registered type name, as used in scene files.
    virtual const char* typeName() const { return "Component"; }

    // Lifecycle hooks, in the order the engine calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() { ticks_ &= ~kFixed; }
    virtual void update() { ticks_ &= ~kUpdate; }
    virtual void lateUpdate() { ticks_ &= ~kLate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onApplicationFocus(bool) {}
    virtual void onApplicationQuit() {}

    // Delayed calls, in game time. Scheduling again queues another run; nothing is replaced.
    template <class T>
    void invoke(void (T::*fn)(), float delay) {
        scheduleCall(keyOf(fn), [this, fn] { (static_cast<T*>(this)->*fn)(); }, delay, -1.0f);
    }
    template <class T>
    void invokeRepeating(void (T::*fn)(), float delay, float period) {
        scheduleCall(keyOf(fn), [this, fn] { (static_cast<T*>(this)->*fn)(); }, delay, period);
    }
    template <class T>
    bool isInvoking(void (T::*fn)()) const {
        return callPending(keyOf(fn));
    }
    template <class T>
    void cancelInvoke(void (T::*fn)()) {
        cancelCall(keyOf(fn));
    }
    void cancelInvoke();

    // Timed routines. They end with their last step, when the object is deactivated, or on stopAllRoutines().
    void startRoutine(Routine r);
    void stopAllRoutines();

    static void destroy(GameObject* o);
    static void destroy(Component* c);

protected:
    template <class F>
    CallKey keyOf(F fn) const {
        static_assert(sizeof(F) <= sizeof(CallKey::bytes));
        CallKey k;
        k.owner = this;
        std::memcpy(k.bytes, &fn, sizeof(F));
        return k;
    }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Engine;
    void scheduleCall(const CallKey& key, std::function<void()> fn, float delay, float period);
    bool callPending(const CallKey& key) const;
    void cancelCall(const CallKey& key);

    enum : unsigned { kFixed = 1, kUpdate = 2, kLate = 4 };
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool enabledState_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    unsigned ticks_ = kFixed | kUpdate | kLate;
    unsigned tickListed_ = 0;
};

/// Declares the registered type name of a component class.
#define DELVECRAFT_COMPONENT(Name)                                    \
public:                                                               \
    static constexpr const char* kTypeName = #Name;                   \
    const char* typeName() const override { return kTypeName; }       \
                                                                      \
private:

}  // namespace engine
