// The host's side of the backend: whether it still prepares, which features it offers,
// and the model packages it works off.
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/model/d3d12_model_door.h"

#include "render/frame/stage_waits.h"
#include "render/model_pass/model_package_views.h"
#include "world/ground/terrain_stage.h"

namespace qv {

namespace {

// Without an upscaler the history a settle restarts is whole again at the next present.
constexpr uint64_t kSettleFramesWanted = 1;
// Each of the model pass's two queues works this long at a frame's end.
constexpr double kUploadBudgetMs = 3.0;

// Moves the packages whose models are lent into the model pass's queue, each holding its
// package, and keeps the others waiting in order.
void queueLentModels(ModelPackageList& packages, const ModelPackageViews& views, D3D12ModelPass& pass)
{
    ModelPackageList waiting;
    for (std::shared_ptr<const ModelPackage>& package : packages) {
        if (const ModelAssetView* asset = views.assetOf(*package))
            pass.queueModel(std::shared_ptr<const ModelAssetView>(package, asset));
        else
            waiting.push_back(std::move(package));
    }
    packages = std::move(waiting);
}

} // namespace

bool D3D12Renderer::Impl::forestAssetsLoading() const
{
    const TerrainStage* stage = resolve.terrain.get();
    if (!stage || !stage->options || stage->worldHasNoGround)
        return false;
    const TerrainMode mode = stage->options->terrainMode;
    if (mode != TerrainMode::advanced && mode != TerrainMode::modern)
        return false;
    // A failed build, or objects the device refused, stop the forest: nothing is awaited.
    if (trees.failed || !forestReason.empty())
        return false;
    const bool held = trees.build.valid() || trees.ready;
    return held && !(trees.ready && terrain.forest());
}

bool D3D12Renderer::Impl::waitingReport(std::string* reason) const
{
    if (forestAssetsLoading()) {
        if (reason)
            *reason = "forest assets are loading on a worker thread";
        return true;
    }
    if (terrain.worldRt().working() || terrain.forestRt().baking()) {
        if (reason)
            *reason = "the world's ray-traced structures are being made (their meshes on a worker thread, then a "
                      "part a frame), or the leaves' micromaps baked on one";
        return true;
    }
    if (terrain.stands().underWay()) {
        if (reason)
            *reason = "the canopy's stands are being captured, " + std::to_string(terrain.stands().nextKind) + " of " +
                      std::to_string(terrain.stands().workLayers / 4) + " kinds";
        return true;
    }
    return stageWaits(resolve.terrain.get(), resolve.atmosphere, reason);
}

bool D3D12Renderer::Impl::busy(std::string* reason)
{
    if (waitingReport(reason))
        return true;
    if (settleState.running()) {
        if (reason)
            *reason = settleState.fillingText(kSettleFramesWanted);
        return true;
    }
    if (models && models->lightFillingText(reason))
        return true;
    if (modelPass && modelPass->busy(reason))
        return true;
    if (reason)
        reason->clear();
    return false;
}

void D3D12Renderer::Impl::workOffModels()
{
    if (modelPass) {
        modelPass->workOff(packagesToUpload, packagesLoaded);
        return;
    }
    if (!models)
        return;
    if (packageViews) {
        queueLentModels(packagesToUpload, *packageViews, *models);
        queueLentModels(packagesLoaded, *packageViews, *models);
    }
    // While a held picture is shown nothing is made; models first, then paints.
    const double budgetMs = held ? 0.0 : kUploadBudgetMs;
    models->drainModels(gpu, budgetMs);
    models->drainPaints(gpu, budgetMs);
}

} // namespace qv
