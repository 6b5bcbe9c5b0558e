#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine::sdk {

/// The result of an outside service's asynchronous request. The service completes it, possibly on a
/// thread of its own; continuations run where the completion happens (continueWith), or are handed to
/// the engine's main thread (continueWithOnMainThread), which is where anything that touches game state
/// must run. A continuation added after completion runs (or is handed over) at once.
template <class T>
class ServiceTask {
    struct State {
        std::mutex mutex;
        std::optional<T> result;
        std::vector<std::function<void(const T&)>> continuations;
    };

  public:
    ServiceTask() : s_(std::make_shared<State>()) {}

    bool isCompleted() const {
        std::lock_guard lock(s_->mutex);
        return s_->result.has_value();
    }

    void continueWith(std::function<void(const T&)> fn) const {
        std::unique_lock lock(s_->mutex);
        if (!s_->result) {
            s_->continuations.push_back(std::move(fn));
            return;
        }
        const T r = *s_->result;
        lock.unlock();
        fn(r);
    }

    /// The main-thread queue is taken from the engine running now; the service must complete the task
    /// while that engine lives.
    void continueWithOnMainThread(std::function<void(const T&)> fn) const {
        MainThreadQueue* q = Engine::current() ? &Engine::current()->mainThread() : nullptr;
        if (!q) return;
        continueWith([q, fn = std::move(fn)](const T& r) { q->post([fn, r] { fn(r); }); });
    }

    /// Called once by the service; later calls are ignored.
    void complete(T value) const {
        std::vector<std::function<void(const T&)>> run;
        {
            std::lock_guard lock(s_->mutex);
            if (s_->result) return;
            s_->result = std::move(value);
            run.swap(s_->continuations);
        }
        for (auto& fn : run)
            fn(*s_->result);
    }

  private:
    std::shared_ptr<State> s_;
};

}  // namespace engine::sdk
