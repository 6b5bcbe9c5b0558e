// Raising a hub event with 1, 8 and 64 listeners, against the same number of direct virtual calls
// (the floor) and against Boost.Signals2 (a well-known peer), in the same run. The allocs/raise counter
// counts heap allocations made while raising. BM_HubOverVirtual times the raise and the virtual calls in
// turns and gives their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <boost/signals2/signal.hpp>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/event.hpp"

namespace {
std::atomic<long long> g_allocs{0};
}  // namespace

// These replace the global allocation functions; the compiler cannot see that new and free pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
struct Base {
    virtual ~Base() = default;
    virtual void on(int v) = 0;
};
// Two kinds of listener, as in a game, so that the compiler cannot turn the virtual calls into direct ones.
struct Listener : Base {
    long long sum = 0;
    void on(int v) override { sum += v; }
    void onEvent(int v) { sum += v; }
};
struct OtherListener : Listener {
    void on(int v) override { sum -= v; }
    void onOther(int v) { sum -= v; }
};

std::unique_ptr<Listener> make(int i) {
    if (i % 2) return std::make_unique<OtherListener>();
    return std::make_unique<Listener>();
}

void BM_HubRaise(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> ls;
    engine::Event<int> e;
    for (int i = 0; i < n; ++i) {
        ls.push_back(make(i));
        // The same mix of targets as the virtual calls below.
        if (auto* o = dynamic_cast<OtherListener*>(ls.back().get())) e.add<&OtherListener::onOther>(o);
        else e.add<&Listener::onEvent>(ls.back().get());
    }
    const long long before = g_allocs.load();
    int v = 0;
    for (auto _ : state) {
        e.raise(++v);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/raise"] =
        benchmark::Counter(double(g_allocs.load() - before) / double(state.iterations()));
}

void BM_VirtualCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> ls;
    std::vector<Base*> targets;
    for (int i = 0; i < n; ++i) {
        ls.push_back(make(i));
        targets.push_back(ls.back().get());
    }
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (Base* b : targets) b->on(v);
        benchmark::ClobberMemory();
    }
}

// The two side by side in one benchmark: batches of raises and of virtual calls to the same listeners take
// turns, so that a busy moment on the machine falls on both alike. `vs_virtual` is the raise's time over
// the virtual calls'.
void BM_HubOverVirtual(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> ls;
    std::vector<Base*> targets;
    engine::Event<int> e;
    for (int i = 0; i < n; ++i) {
        ls.push_back(make(i));
        targets.push_back(ls.back().get());
        if (auto* o = dynamic_cast<OtherListener*>(ls.back().get())) e.add<&OtherListener::onOther>(o);
        else e.add<&Listener::onEvent>(ls.back().get());
    }
    using clock = std::chrono::steady_clock;
    const int batch = std::max(1, 4096 / n);
    double hubNs = 0, virtualNs = 0;
    long long raises = 0, allocs = 0;
    int v = 0;
    for (auto _ : state) {
        const long long a0 = g_allocs.load();
        auto t0 = clock::now();
        for (int k = 0; k < batch; ++k) {
            e.raise(++v);
            benchmark::ClobberMemory();
        }
        auto t1 = clock::now();
        allocs += g_allocs.load() - a0;
        for (int k = 0; k < batch; ++k) {
            ++v;
            for (Base* b : targets) b->on(v);
            benchmark::ClobberMemory();
        }
        auto t2 = clock::now();
        hubNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        virtualNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        raises += batch;
    }
    state.counters["hub_ns"] = hubNs / static_cast<double>(raises);
    state.counters["virtual_ns"] = virtualNs / static_cast<double>(raises);
    state.counters["vs_virtual"] = hubNs / virtualNs;
    state.counters["allocs/raise"] = benchmark::Counter(double(allocs) / double(raises));
}

void BM_BoostSignals2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> ls;
    boost::signals2::signal<void(int)> sig;
    for (int i = 0; i < n; ++i) {
        ls.push_back(make(i));
        Listener* l = ls.back().get();
        if (auto* o = dynamic_cast<OtherListener*>(l)) sig.connect([o](int x) { o->onOther(x); });
        else sig.connect([l](int x) { l->onEvent(x); });
    }
    const long long before = g_allocs.load();
    int v = 0;
    for (auto _ : state) {
        sig(++v);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/raise"] =
        benchmark::Counter(double(g_allocs.load() - before) / double(state.iterations()));
}
}  // namespace

BENCHMARK(BM_VirtualCalls)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_HubRaise)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_HubOverVirtual)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BoostSignals2)->Arg(1)->Arg(8)->Arg(64);
