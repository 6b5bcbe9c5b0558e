/*
 * Collects callbacks under a mutex and runs them in posting order on whichever thread calls
 * drain().
 */
#include "engine/core/main_thread_queue.hpp"

namespace engine {

void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch lets callbacks run unlocked, so one may call post() without
        // deadlock.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
}

size_t MainThreadQueue::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace engine
