/*
 * Runs components' delayed calls and coroutines from tick(), which handles due calls first, then
 * ready routines, then removes finished entries. Cancelling only marks an entry dead, so the
 * pointers and indices tick() is working with stay valid until compact() erases at the end. A
 * routine's step goes through resume(), which either destroys the coroutine frame or has place()
 * set the next wake time.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/log.hpp"

namespace engine {

struct Scheduler::Call {
    Component* owner;
    // Outlives the owner, so tick() can check it before dereferencing the owner pointer.
    std::shared_ptr<LifeToken> life;
    CallKey key;
    std::function<void()> fn;
    double due;
    double period;  // < 0: once
    unsigned long long seq;
    bool dead = false;
};

struct Scheduler::Task {
    Component* owner;
    std::shared_ptr<LifeToken> life;
    Routine::Handle h;
    WaitRequest::Kind kind = WaitRequest::Kind::NextFrame;
    double due = 0;
    long long frameDue = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() { clear(); }

void Scheduler::scheduleCall(Component* owner, const CallKey& key, std::function<void()> fn, double due,
                             double period) {
    auto c = std::make_unique<Call>();
    c->owner = owner;
    c->life = owner->lifeToken();
    c->key = key;
    c->fn = std::move(fn);
    c->due = due;
    c->period = period;
    c->seq = seq_++;
    calls_.push_back(std::move(c));
}

bool Scheduler::callPending(const CallKey& key) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](auto& c) { return !c->dead && c->key == key; });
}

void Scheduler::cancelCall(const CallKey& key) {
    for (auto& c : calls_)
        if (c->key == key) c->dead = true;
}

void Scheduler::cancelCalls(const Component* owner) {
    for (auto& c : calls_)
        if (c->owner == owner) c->dead = true;
}

size_t Scheduler::pendingCalls() const {
    return std::count_if(calls_.begin(), calls_.end(), [](auto& c) { return !c->dead; });
}

void Scheduler::startRoutine(Component* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    auto t = std::make_unique<Task>();
    t->owner = owner;
    t->life = owner->lifeToken();
    t->h = h;
    Task* raw = t.get();
    // Listed before its first step runs, so a stopRoutines() made from inside that step finds it.
    tasks_.push_back(std::move(t));
    resume(*raw);
}

void Scheduler::resume(Task& t) {
    // A stack, because a running routine may start another one, which runs its first step inside
    // this call.
    running_.push_back(&t);
    t.h.resume();
    running_.pop_back();
    // An exception does not leave resume(): the promise stores it, and the final suspend keeps the
    // frame alive so it can be read here.
    if (t.h.promise().error) {
        try {
            std::rethrow_exception(t.h.promise().error);
        } catch (const std::exception& e) {
            Log::write(std::string("routine stopped by an error: ") + e.what());
        } catch (...) {
            Log::write("routine stopped by an error");
        }
        t.dead = true;
    }
    if (t.h.done()) t.dead = true;
    // Also covers a routine that stopRoutines() marked dead during its own step; only now is its
    // frame suspended and legal to destroy.
    if (t.dead) {
        t.h.destroy();
        t.h = {};
        return;
    }
    place(t);
}

// Waits count from the latest tick, not from the previous due time: a routine due at 7.0 but
// resumed at 7.3 that waits 2 seconds is due at 9.3.
void Scheduler::place(Task& t) {
    const WaitRequest& w = t.h.promise().wait;
    t.kind = w.kind;
    switch (w.kind) {
        case WaitRequest::Kind::GameSeconds: t.due = gameNow_ + w.seconds; break;
        case WaitRequest::Kind::RealSeconds: t.due = realNow_ + w.seconds; break;
        case WaitRequest::Kind::NextFrame: break;
    }
    // A wait never ends in the frame it began.
    t.frameDue = frame_ + 1;
}

void Scheduler::stopRoutines(const Component* owner) {
    for (auto& t : tasks_) {
        if (t->owner != owner || t->dead) continue;
        t->dead = true;
        // Destroying a coroutine that is still executing is undefined behaviour, so those on the
        // stack are only marked.
        const bool onStack = std::find(running_.begin(), running_.end(), t.get()) != running_.end();
        if (!onStack && t->h) {
            t->h.destroy();
            t->h = {};
        }
        // A routine on the stack finishes its current step; resume() destroys it afterwards.
    }
}

size_t Scheduler::routineCount(const Component* owner) const {
    return std::count_if(tasks_.begin(), tasks_.end(),
                         [&](auto& t) { return !t->dead && (!owner || t->owner == owner); });
}

void Scheduler::tick(double gameNow, double realNow, long long frame) {
    // Stored before anything runs, so waits begun during this tick are measured from it.
    gameNow_ = gameNow;
    realNow_ = realNow;
    frame_ = frame;

    // Delayed calls: those due now, earliest first; calls scheduled while running wait for the next frame.
    const unsigned long long seqLimit = seq_;
    std::vector<Call*> due;
    for (auto& c : calls_)
        if (!c->dead && c->seq < seqLimit && c->due <= gameNow) due.push_back(c.get());
    // Calls due at the same time run in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](Call* a, Call* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (Call* c : due) {
        int catchUp = 0;
        // With due 1.0, period 0.25 and gameNow 1.6, the call runs for 1.0, 1.25 and 1.5 and is
        // left due at 1.75. A period of 0 moves due just past gameNow, giving one run per tick.
        while (!c->dead && c->life->alive && c->due <= gameNow) {
            // A call whose object has gone inactive is dropped, as its routines are.
            if (!c->owner->gameObject().activeInHierarchy()) {
                c->dead = true;
                break;
            }
            // Marked before it runs, so callPending() is already false inside fn and the same key
            // can be scheduled again.
            if (c->period < 0) c->dead = true;
            c->fn();
            if (c->dead || c->period < 0) break;
            // A repeating call catches up when its period is shorter than the frame.
            c->due += c->period > 0 ? c->period : (gameNow - c->due) + 1e-9;
            // Bounds the work done for a tiny period; the backlog stays due and continues in the
            // next tick.
            if (++catchUp > 10000) break;
        }
        if (!c->life->alive) c->dead = true;
    }

    // Routines.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference survives growth of tasks_, since the vector holds pointers to the tasks.
        Task& t = *tasks_[i];
        if (t.dead || !t.h || !t.life->alive) continue;
        if (frame < t.frameDue) continue;
        bool ready = false;
        switch (t.kind) {
            case WaitRequest::Kind::NextFrame: ready = true; break;
            case WaitRequest::Kind::GameSeconds: ready = gameNow >= t.due; break;
            case WaitRequest::Kind::RealSeconds: ready = realNow >= t.due; break;
        }
        if (ready) resume(t);
    }
    compact();
}

void Scheduler::compact() {
    std::erase_if(calls_, [](auto& c) { return c->dead; });
    std::erase_if(tasks_, [](auto& t) {
        // Routines whose owner is gone are dropped here even if nobody stopped them.
        if (!t->dead && t->life->alive) return false;
        if (t->h) t->h.destroy();
        return true;
    });
}

// Frees entries at once instead of marking them, so it must not be called from a delayed call or
// routine. Task holds a raw handle, hence the explicit destroy.
void Scheduler::clear() {
    calls_.clear();
    for (auto& t : tasks_)
        if (t->h) t->h.destroy();
    tasks_.clear();
}

}  // namespace engine
