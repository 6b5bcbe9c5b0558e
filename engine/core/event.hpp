#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

/// Common part of every typed event, so that a destroyed component can be taken out of all of them.
class EventBase {
public:
    EventBase();
    virtual ~EventBase();
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;
    /// Removes every listener whose owner is this object (called when a component is destroyed).
    static void purgeOwner(const void* owner);

protected:
    virtual void removeOwner(const void* owner) = 0;
};

/// A class-wide event: a list of listeners, each an object plus one of its member functions.
/// Raising calls them synchronously in subscription order. A listener added during a raise is not
/// called in that raise; one removed during a raise is not called after its removal.
/// Raising allocates nothing.
template <class... Args>
class Event final : public EventBase {
public:
    using Thunk = void (*)(void*, Args...);

private:
    struct Listener {
        void* obj;
        const void* owner;
        Thunk thunk;
    };

public:
    Event() = default;

    template <auto Fn, class T>
    void add(T* obj) {
        list_.push_back({obj, ownerOf(obj), &call<Fn, T>});
    }
    /// Removes the most recent matching subscription; does nothing when there is none.
    template <auto Fn, class T>
    void remove(T* obj) {
        removeEntry(obj, &call<Fn, T>);
    }
    /// A listener that is a plain function with a context pointer (tools, tests).
    void addRaw(void* context, Thunk fn) { list_.push_back({context, context, fn}); }
    /// The same, called before every other listener (an observer that must see raises in order).
    void prependRaw(void* context, Thunk fn) {
        if (depth_ > 0) list_.push_back({context, context, fn});
        else list_.insert(list_.begin(), {context, context, fn});
    }
    void removeRaw(void* context, Thunk fn) { removeEntry(context, fn); }

    template <auto Fn, class T>
    bool contains(T* obj) const {
        for (auto& l : list_)
            if (l.obj == obj && l.thunk == &call<Fn, T>) return true;
        return false;
    }

    void raise(Args... args) {
        const size_t n = list_.size();
        ++depth_;
        for (size_t i = 0; i < n; ++i) {
            // Re-read each time: a listener may add to the list while we call.
            void* obj = list_[i].obj;
            const Thunk fn = list_[i].thunk;
            if (obj) fn(obj, args...);
        }
        if (--depth_ == 0 && holes_) compact();
    }

    size_t listenerCount() const {
        size_t n = 0;
        for (auto& l : list_) n += l.obj != nullptr;
        return n;
    }
    bool hasListeners() const { return listenerCount() > 0; }
    void clear() {
        if (depth_ == 0) list_.clear();
        else
            for (auto& l : list_) l.obj = nullptr, holes_ = true;
    }

private:
    template <auto Fn, class T>
    static void call(void* o, Args... a) {
        (static_cast<T*>(o)->*Fn)(a...);
    }
    template <class T>
    static const void* ownerOf(T* obj) {
        if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(obj);
        else return obj;
    }
    void removeEntry(void* obj, Thunk t) {
        for (size_t i = list_.size(); i-- > 0;)
            if (list_[i].obj == obj && list_[i].thunk == t) {
                erase(i);
                return;
            }
    }
    void erase(size_t i) {
        if (depth_ > 0) {
            list_[i].obj = nullptr;
            holes_ = true;
        } else {
            list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    void compact() {
        std::erase_if(list_, [](const Listener& l) { return l.obj == nullptr; });
        holes_ = false;
    }
    void removeOwner(const void* owner) override {
        for (size_t i = list_.size(); i-- > 0;)
            if (list_[i].obj && list_[i].owner == owner) erase(i);
    }

    std::vector<Listener> list_;
    int depth_ = 0;
    bool holes_ = false;
};

}  // namespace engine
