// The node matrix block of one placed model, as every model pass makes it for every model:
// with poses that fit, and with the asset's rest pose worked out each time.
#include "model/model_asset.h"
#include "model/placed_model.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A chain of nodes, each one unit along x from its parent.
qv::PlacedModel chainModel(size_t nodes, bool posed)
{
    auto asset = std::make_shared<qv::ModelAsset>();
    asset->nodes.resize(nodes);
    for (size_t n = 0; n < nodes; ++n) {
        asset->nodes[n].local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
        asset->nodes[n].parent = int32_t(n) - 1;
        if (n + 1 < nodes)
            asset->nodes[n].children = {int32_t(n + 1)};
    }
    qv::PlacedModel model;
    model.asset = asset;
    model.position[0] = 1e6;
    model.unitsPerMetre = 2;
    if (posed)
        for (const auto& world : asset->nodeWorldMatrices())
            model.nodePoses.insert(model.nodePoses.end(), world.begin(), world.end());
    return model;
}

void nodeMatrices(benchmark::State& state)
{
    const qv::PlacedModel model = chainModel(size_t(state.range(0)), state.range(1) != 0);
    const double origin[3] = {1e6, 0, 0};
    std::vector<float> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.nodeMatrices(origin, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(nodeMatrices)->ArgsProduct({{16, 128}, {0, 1}});

} // namespace
