#include "platform/clock.h"
#include "platform/events.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace qv::plat;

namespace {

void BM_MonotonicNow(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(monotonicNs());
}
BENCHMARK(BM_MonotonicNow);

// One hand-over each way between two threads, as the main and pictures' threads do.
void BM_EventRoundTrip(benchmark::State& state)
{
    Event ping(Event::Reset::automatic);
    Event pong(Event::Reset::automatic);
    Event stop(Event::Reset::manual);
    std::thread partner([&] {
        Event* events[] = {&stop, &ping};
        while (waitAny(events, waitForever) == 1)
            pong.set();
    });
    for (auto _ : state) {
        ping.set();
        pong.wait();
    }
    stop.set();
    partner.join();
}
BENCHMARK(BM_EventRoundTrip)->UseRealTime();

void BM_SetAndTakeUncontended(benchmark::State& state)
{
    Event event(Event::Reset::automatic);
    for (auto _ : state) {
        event.set();
        benchmark::DoNotOptimize(event.wait(0));
    }
}
BENCHMARK(BM_SetAndTakeUncontended);

} // namespace
