// Building the race HUD's triangles from its painted shapes, as every modern frame does:
// with the shape cache warm (the steady state) and without one (every shape tessellated).
#include "core/race_hud_painting.h"
#include "render/hud/hud_geometry_builder.h"
#include "render/hud/hud_shape_cache.h"

#include <benchmark/benchmark.h>

namespace {

void buildRaceHud(benchmark::State& state, bool cached)
{
    qv::test::RaceHudPainting painting;
    qv::HudCanvas canvas(427.0f, 1.0f, 0.0f, 0.0f, 4.5f);
    if (!painting.paint(canvas)) {
        state.SkipWithError("the race HUD did not paint");
        return;
    }
    qv::HudShapeCache cache;
    qv::HudGeometry geometry;
    for (auto _ : state) {
        qv::buildHudGeometry(canvas.shapeList(), 0.0f, 0.0f, 4.5f, geometry, cached ? &cache : nullptr);
        benchmark::DoNotOptimize(geometry.vertices.data());
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices"] = double(geometry.vertices.size());
    state.counters["batches"] = double(geometry.batches.size());
}

void BM_RaceHudGeometryCached(benchmark::State& state)
{
    buildRaceHud(state, true);
}
BENCHMARK(BM_RaceHudGeometryCached);

void BM_RaceHudGeometryUncached(benchmark::State& state)
{
    buildRaceHud(state, false);
}
BENCHMARK(BM_RaceHudGeometryUncached);

} // namespace
