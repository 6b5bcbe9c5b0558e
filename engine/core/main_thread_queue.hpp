#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// Work handed to the main thread by backends that have threads of their own; drained once per frame.
class MainThreadQueue {
public:
    void post(std::function<void()> fn);
    /// Runs what was queued before this call; work posted while draining waits for the next frame.
    void drain();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
