#include "test_paths.h"
#include <benchmark/benchmark.h>

#include <string>

#include "gen/demo_script.h"
#include "gen/guest_runs.h"
#include "lift/bios_calls.h"
#include "lift/demo.h"
#include "lift/indirect_calls.h"

namespace {

constexpr double consoleCyclesPerSecond = 33'868'800.0;
constexpr uint64_t runFrames = 600;

// A guest's executable, or the cue sheet of a disc given whole.
std::string guestPath(const char* guest)
{
    const std::string name = guest;
    return name.ends_with(".cue") ? name : std::string(QV_GUEST_DIR) + "/" + name + ".exe";
}

// The guest's cycles per host second over the console's: how many times faster than the
// console the run goes with no pacing. A guest that waits for the vertical blank in the
// kernel spends console time without cycles of its own, so the console's time (its
// frames) per host second is given beside it.
void reportRealTimeMultiple(benchmark::State& state, uint64_t cycles, uint64_t frames)
{
    state.counters["x_real_time"] = benchmark::Counter(double(cycles) / consoleCyclesPerSecond,
                                                       benchmark::Counter::kIsRate);
    state.counters["x_console_time"] = benchmark::Counter(double(frames) / 60.0, benchmark::Counter::kIsRate);
}

// A guest's lift for 600 frames, devices run at every slice. The time is the run's
// alone: making and loading the console is left out.
void BM_LiftedGuest(benchmark::State& state, const char* guest, const qv::rec::LiftedProgram& (*lift)(),
                    qv::test::PadScript (*pad)() = nullptr)
{
    const qv::test::RunInputs inputs{pad ? pad() : qv::test::PadScript{}, ""};
    uint64_t cycles = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        qv::test::GuestOutcome out;
        std::string reason;
        if (!qv::test::runLiftedGuest(lift(), guestPath(guest), runFrames, out, nullptr, false, reason, inputs)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        cycles += out.cycles;
        frames += out.frames;
        state.SetIterationTime(out.seconds);
    }
    reportRealTimeMultiple(state, cycles, frames);
}

// The same guest on the interpreter for 600 frames, devices run every 128 instructions.
void BM_InterpretedGuest(benchmark::State& state, const char* guest)
{
    uint64_t cycles = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        qv::test::GuestOutcome out;
        std::string reason;
        if (!qv::test::runInterpretedFrames(guestPath(guest), runFrames, out, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        cycles += out.cycles;
        frames += out.frames;
        state.SetIterationTime(out.seconds);
    }
    reportRealTimeMultiple(state, cycles, frames);
}

// One line a guest: its lift and its interpreted run.
#define GUEST_BENCHMARKS(name)                                                                                         \
    BENCHMARK_CAPTURE(BM_LiftedGuest, name, #name, qv::lifted::name)->Unit(benchmark::kMillisecond)->UseManualTime();  \
    BENCHMARK_CAPTURE(BM_InterpretedGuest, name, #name)->Unit(benchmark::kMillisecond)->UseManualTime()

GUEST_BENCHMARKS(bios_calls);
GUEST_BENCHMARKS(indirect_calls);
GUEST_BENCHMARKS(demo);
// The demo booted from its disc: its intro movie with the CD audio tune, the title screen,
// then a lap of the race with its music streamed from the disc.
BENCHMARK_CAPTURE(BM_LiftedGuest, demo_disc, QV_DEMO_DISC, qv::lifted::demo, qv::test::demoDiscScript)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The demo's race for most of the run: the intro and the title skipped with Start.
BENCHMARK_CAPTURE(BM_LiftedGuest, demo_race, QV_DEMO_DISC, qv::lifted::demo, qv::test::demoRaceScript)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
