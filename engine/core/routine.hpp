#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
struct WaitRequest {
    enum class Kind { NextFrame, GameSeconds, RealSeconds };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
};

/// A timed routine: a C++20 coroutine owned by a component and resumed by the engine once per frame
/// (after update()) when its wait is over. Start it with Component::startRoutine().
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// co_await waitSeconds(s): resumes once s seconds of game time have passed (stands still at time scale 0).
inline detail::WaitAwaiter waitSeconds(double s) { return {{WaitRequest::Kind::GameSeconds, s}}; }
/// co_await waitRealSeconds(s): resumes once s seconds of real time have passed, whatever the time scale.
inline detail::WaitAwaiter waitRealSeconds(double s) { return {{WaitRequest::Kind::RealSeconds, s}}; }
/// co_await nextFrame(): resumes in the next frame.
inline detail::WaitAwaiter nextFrame() { return {{WaitRequest::Kind::NextFrame, 0.0}}; }

}  // namespace engine
