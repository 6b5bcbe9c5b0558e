#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace engine {

/// Delayed calls (game time) and timed routines of components. Run once per frame, after update().
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    void scheduleCall(Component* owner, const CallKey& key, std::function<void()> fn, double due, double period);
    bool callPending(const CallKey& key) const;
    void cancelCall(const CallKey& key);
    void cancelCalls(const Component* owner);
    size_t pendingCalls() const;

    /// Runs the routine at once up to its first wait.
    void startRoutine(Component* owner, Routine r);
    void stopRoutines(const Component* owner);
    size_t routineCount(const Component* owner = nullptr) const;

    /// Runs the delayed calls that are due and resumes the routines whose wait is over.
    void tick(double gameNow, double realNow, long long frame);
    void clear();

private:
    struct Call;
    struct Task;
    void resume(Task& t);
    void place(Task& t);
    void compact();

    std::vector<std::unique_ptr<Call>> calls_;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<Task*> running_;
    unsigned long long seq_ = 0;
    double gameNow_ = 0, realNow_ = 0;
    long long frame_ = 0;
};

}  // namespace engine
