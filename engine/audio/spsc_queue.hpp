#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace engine {

/// A fixed ring of plain values from one thread to one other, without locks: the game's frame pushes, the
/// sound device's thread pops. Full, it refuses the value (the sender decides what to drop).
template <class T, size_t Capacity>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "values cross threads by copy");
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");

  public:
    bool push(const T& v) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
        slots_[head & (Capacity - 1)] = v;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool pop(T& out) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = slots_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

  private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
