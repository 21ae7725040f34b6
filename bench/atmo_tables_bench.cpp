#include "world/atmosphere/atmo_model.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// The atmosphere's tables as the fit task builds them after every fit: the transmittance
// table on one thread, then the multiple-scattering table of 256 directions over the
// worker count given (0: every core the machine reports).
void BM_AtmoTables(benchmark::State& state)
{
    qv::AtmoParams params;
    params.multipleScattering = 1.0f;
    const int workers = state.range(0) > 0 ? int(state.range(0))
                                           : qv::atmoWorkerCount(std::thread::hardware_concurrency());
    for (auto _ : state) {
        qv::AtmoModel model(params);
        model.buildTransmittance();
        qv::parallelRows(model, 256, workers);
        benchmark::DoNotOptimize(model.multiScatteringTable.data());
    }
    state.counters["workers"] = workers;
}
BENCHMARK(BM_AtmoTables)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
