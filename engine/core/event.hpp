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
    // What a raise reads, in 16 bytes; the owners (read only when a component goes) are kept apart.
    struct Listener {
        void* obj;
        Thunk thunk;
    };

public:
    Event() = default;

    template <auto Fn, class T>
    void add(T* obj) {
        push({obj, &call<Fn, T>}, ownerOf(obj));
    }
    /// Removes the most recent matching subscription; does nothing when there is none.
    template <auto Fn, class T>
    void remove(T* obj) {
        removeEntry(obj, &call<Fn, T>);
    }
    /// A listener that is a plain function with a context pointer (tools, tests).
    void addRaw(void* context, Thunk fn) { push({context, fn}, context); }
    /// The same, called before every other listener (an observer that must see raises in order).
    void prependRaw(void* context, Thunk fn) {
        if (raising()) {
            push({context, fn}, context);
        } else {
            list_.insert(list_.begin(), {context, fn});
            owners_.insert(owners_.begin(), context);
        }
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
        // A lone listener needs no bookkeeping: nothing is read after its call, so what it adds or removes
        // (itself included) takes effect at once and is seen from the next raise on. Events mostly have one.
        if (n == 1) [[likely]] {
            const Listener l = list_[0];
            if (l.obj) l.thunk(l.obj, args...);
            return;
        }
        ++depth_;
        for (size_t i = 0; i < n; ++i) {
            // Re-read each time: a listener may add to the list while we call.
            const Listener& l = list_[i];
            if (void* obj = l.obj) l.thunk(obj, args...);
        }
        // The outermost raise closes the holes that removals left.
        if (--depth_ == 0 && holes_) compact();
    }

    size_t listenerCount() const {
        size_t n = 0;
        for (auto& l : list_) n += l.obj != nullptr;
        return n;
    }
    bool hasListeners() const { return listenerCount() > 0; }
    void clear() {
        if (!raising()) {
            list_.clear();
            owners_.clear();
        } else {
            for (auto& l : list_) l.obj = nullptr;
            holes_ = true;
        }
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
        if (raising()) {
            list_[i].obj = nullptr;
            holes_ = true;
        } else {
            list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
            owners_.erase(owners_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Kept out of raise(), so that raise() stays small enough to be inlined where it is called.
    [[gnu::noinline, gnu::cold]] void compact() {
        size_t kept = 0;
        for (size_t i = 0; i < list_.size(); ++i)
            if (list_[i].obj) {
                list_[kept] = list_[i];
                owners_[kept++] = owners_[i];
            }
        list_.resize(kept);
        owners_.resize(kept);
        holes_ = false;
    }
    void removeOwner(const void* owner) override {
        for (size_t i = list_.size(); i-- > 0;)
            if (list_[i].obj && owners_[i] == owner) erase(i);
    }

    bool raising() const { return depth_ > 0; }
    void push(Listener l, const void* owner) {
        list_.push_back(l);
        owners_.push_back(owner);
    }

    std::vector<Listener> list_;
    /// owners_[i] is the object list_[i] belongs to (the component, for a member function).
    std::vector<const void*> owners_;
    /// raises under way (nested ones count)
    int depth_ = 0;
    /// removed listeners wait, as null entries, for the outermost raise to end
    bool holes_ = false;
};

}  // namespace engine
