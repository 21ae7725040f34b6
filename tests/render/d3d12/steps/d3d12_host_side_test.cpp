#include "render/d3d12/d3d12_renderer_rig.h"

#include "render/d3d12/hud/d3d12_host_ui.h"
#include "render/d3d12/model/d3d12_model_asset_fixture.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/frame/frame_models_objects.h"
#include "render/model_pass/model_package_views.h"
#include "render/scene/one_entry_catalogue.h"
#include "world/ground/terrain_stage.h"

#include <future>

namespace qv::test {
namespace {

using D3D12HostSideTest = D3D12RendererRig;

TEST_F(D3D12HostSideTest, WideFollowsTheSkyAndTerrainWithNoDebugViewShown)
{
    struct Case {
        SkyMode sky;
        TerrainMode terrain;
        int32_t skyShow, terrainShow, waterShow;
        bool wide;
    };
    const Case cases[] = {
        {SkyMode::game, TerrainMode::game, 0, 0, 0, false},
        {SkyMode::physical, TerrainMode::game, 0, 0, 0, true},
        {SkyMode::modern, TerrainMode::game, 0, 0, 0, false},
        {SkyMode::game, TerrainMode::modern, 0, 0, 0, true},
        {SkyMode::game, TerrainMode::advanced, 0, 0, 0, false},
        {SkyMode::physical, TerrainMode::modern, 1, 0, 0, false},
        {SkyMode::physical, TerrainMode::game, 0, 2, 0, false},
        {SkyMode::game, TerrainMode::modern, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.skyMode = c.sky;
        options.terrainMode = c.terrain;
        options.skyShow = c.skyShow;
        options.terrainShow = c.terrainShow;
        options.waterShow = c.waterShow;
        auto renderer = make({}, {}, options);
        EXPECT_EQ(renderer->supports("wide"), c.wide)
            << int(c.sky) << " " << int(c.terrain) << " " << c.skyShow << c.terrainShow << c.waterShow;
    }
}

TEST_F(D3D12HostSideTest, TheHostInterfaceRecordLendsTheTopViewSlotsAndWaitsForTheGpu)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    void* out = nullptr;
    EXPECT_FALSE(renderer->nativeHandle("d3d12.hostUi", &out)) << "no device yet";
    start(*renderer);
    ASSERT_TRUE(renderer->nativeHandle("d3d12.hostUi", &out));
    auto& record = *static_cast<D3D12HostUiRecord*>(out);
    EXPECT_EQ(record.device, D3D12HubProbe::gpu(impl).device());
    EXPECT_EQ(record.queue, D3D12HubProbe::gpu(impl).queue());
    EXPECT_EQ(record.viewHeap, D3D12HubProbe::gpu(impl).viewTableHeap());
    EXPECT_EQ(record.backBufferFormat, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(record.framesInFlight, 2);
    ASSERT_EQ(record.gpu, &D3D12HubProbe::gpu(impl));

    const uint64_t cpuStart = D3D12HubProbe::gpu(impl).viewTableHeap()->GetCPUDescriptorHandleForHeapStart().ptr;
    const uint64_t gpuStart = D3D12HubProbe::gpu(impl).viewTableHeap()->GetGPUDescriptorHandleForHeapStart().ptr;
    const uint32_t increment = D3D12HubProbe::gpu(impl).viewIncrement();
    uint64_t cpu = 0, gpuHandle = 0;
    ASSERT_TRUE(record.allocateView(record.gpu, &cpu, &gpuHandle));
    EXPECT_EQ(cpu, cpuStart + uint64_t(999744) * increment) << "the first slot after the view ring";
    EXPECT_EQ(gpuHandle, gpuStart + uint64_t(999744) * increment);
    const uint64_t firstCpu = cpu, firstGpu = gpuHandle;
    for (int taken = 1; taken < 256; ++taken)
        ASSERT_TRUE(record.allocateView(record.gpu, &cpu, &gpuHandle)) << taken;
    EXPECT_EQ(cpu, cpuStart + uint64_t(999999) * increment);
    EXPECT_FALSE(record.allocateView(record.gpu, &cpu, &gpuHandle)) << "the 257th";
    record.freeView(record.gpu, cpuStart, gpuStart); // a ring slot: ignored
    EXPECT_FALSE(record.allocateView(record.gpu, &cpu, &gpuHandle));
    record.freeView(record.gpu, firstCpu, firstGpu);
    ASSERT_TRUE(record.allocateView(record.gpu, &cpu, &gpuHandle));
    EXPECT_EQ(cpu, firstCpu) << "the slot given back";

    // The wait covers the work submitted and leaves a list being recorded open.
    D3D12HubProbe::gpu(impl).openCommandList();
    D3D12HubProbe::gpu(impl).submit(true);
    D3D12HubProbe::gpu(impl).openCommandList();
    record.waitIdle(record.gpu);
    EXPECT_TRUE(D3D12HubProbe::gpu(impl).listOpen());
    EXPECT_EQ(D3D12HubProbe::gpu(impl).fence()->GetCompletedValue(), D3D12HubProbe::gpu(impl).lastSignaled());

    void* again = nullptr;
    ASSERT_TRUE(renderer->nativeHandle("d3d12.hostUi", &again));
    EXPECT_EQ(again, out) << "the same record, filled afresh";
}

TEST_F(D3D12HostSideTest, BusyWhileASettleFillsTheHistory)
{
    auto renderer = make();
    start(*renderer);
    std::string reason = "stale";
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
    renderer->settle();
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the upscaler's history is filling: 0 of 1 frames since the settle restarted it");
    EXPECT_TRUE(renderer->busy(nullptr));
    renderer->present(PresentAsk{});
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
}

// The forest's assets held on their worker come before the ground's own reasons, while the
// ground is drawn; once loaded and taken over, or after a failure, they are not awaited.
TEST_F(D3D12HostSideTest, TheWorldWaitsFirstForTheForestsAssetsOnTheirWorker)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D12HubProbe::resolve(impl).terrain);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    const RendererOptions* before = stage.options;
    stage.options = &options;
    stage.loadRunning = true; // the ground also still being built
    std::string reason;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the ground is being built on a worker thread") << "no assets held yet";
    D3D12HubProbe::trees(impl).build = std::async(std::launch::deferred, [] { return TreeAssets{}; });
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "forest assets are loading on a worker thread");
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "forest assets are loading on a worker thread");
    // Loaded but not yet taken over by the ground renderer: still awaited.
    D3D12HubProbe::trees(impl).build = {};
    D3D12HubProbe::trees(impl).ready = true;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "forest assets are loading on a worker thread");
    D3D12HubProbe::trees(impl).failed = true;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the ground is being built on a worker thread");
    D3D12HubProbe::trees(impl).failed = false;
    options.terrainMode = TerrainMode::game;
    stage.loadRunning = false;
    EXPECT_FALSE(impl.waitingReport(&reason)) << "no ground drawn: no forest awaited";
    stage.options = before;
}

// After the forest the world waits for its ray-traced structures while their worker has work
// in hand, then for the stand capture under way, and only then for the ground.
TEST_F(D3D12HostSideTest, TheWorldWaitsForItsRayStructuresThenForTheStandCapture)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D12HubProbe::resolve(impl).terrain);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    RendererOptions options;
    options.terrainMode = TerrainMode::advanced;
    const RendererOptions* before = stage.options;
    stage.options = &options;
    stage.loadRunning = true;
    D3D12HubProbe::terrain(impl).stands().workMade = true;
    D3D12HubProbe::terrain(impl).stands().nextKind = 3;
    D3D12HubProbe::terrain(impl).stands().workLayers = 50; // four entries a kind: 12 kinds
    ASSERT_TRUE(
        D3D12HubProbe::terrain(impl).worldRt().restartIfChanged(WorldRtStartKey{}, D3D12HubProbe::gpu(impl), {}));
    std::string reason;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the world's ray-traced structures are being made (their meshes on a worker thread, then a "
                      "part a frame), or the leaves' micromaps baked on one");
    D3D12HubProbe::terrain(impl).worldRt().shutdown(D3D12HubProbe::gpu(impl));
    D3D12HubProbe::terrain(impl).worldRt().takeWorldParts(D3D12HubProbe::gpu(impl), 1);
    ASSERT_FALSE(D3D12HubProbe::terrain(impl).worldRt().working()) << "an empty world has nothing to build";
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the canopy's stands are being captured, 3 of 12 kinds");
    D3D12HubProbe::terrain(impl).stands().releaseWork();
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the ground is being built on a worker thread");
    stage.loadRunning = false;
    stage.options = before;
}

TEST_F(D3D12HostSideTest, BusyWhileTheWorldWaitsForItsAtmosphereOrTheExposure)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    AtmoStage& sky = D3D12HubProbe::resolve(impl).atmosphere;
    sky.options = &options;
    std::string reason;
    sky.fitting = true;
    sky.reason = "a new key";
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the atmosphere is being fitted on a worker thread (a new key)");
    sky.fitting = false;
    sky.medium.present = true;
    sky.medium.metering = 1.0f;
    sky.metering.hasMeter = true;
    sky.metering.settledInRow = 1;
    sky.metering.exposure = 0.5f;
    sky.metering.target = 2.0f;
    EXPECT_TRUE(impl.waitingReport(&reason));
    EXPECT_EQ(reason, "the camera's exposure is still adapting to the frame (2.00 EV to go, 1 of 2 steady readings)");
    EXPECT_TRUE(impl.waitingReport(nullptr));
    sky.metering.settledInRow = 2;
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
    sky.options = nullptr;
}

// A model pass that is busy until told otherwise, and takes every package it is handed.
class BusyPass final : public D3D12ModelLink {
public:
    void workOff(ModelPackageList& toUpload, ModelPackageList& loaded) override
    {
        taken += toUpload.size() + loaded.size();
        toUpload.clear();
        loaded.clear();
    }
    bool busy(std::string* reason) override
    {
        if (busyNow && reason)
            *reason = "a model program is new";
        return busyNow;
    }
    std::string report() const override { return "  models: none\n"; }

    bool busyNow = true;
    size_t taken = 0;
};

TEST_F(D3D12HostSideTest, TheModelPassIsAskedWhetherBusyAndWorksOffThePackages)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    auto pass = std::make_unique<BusyPass>();
    BusyPass& seen = *pass;
    D3D12HubProbe::modelPass(impl) = std::move(pass);
    start(*renderer);
    std::string reason;
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "a model program is new");
    seen.busyNow = false;
    EXPECT_FALSE(renderer->busy(&reason));

    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<const ModelPackage> package(owner, reinterpret_cast<const ModelPackage*>(owner.get()));
    renderer->addModels({package});
    renderer->takeModels({package});
    renderer->present(PresentAsk{});
    EXPECT_EQ(seen.taken, 2u) << "worked off at the frame's end";
    EXPECT_TRUE(D3D12HubProbe::packagesToUpload(impl).empty());
    renderer->addModels({package});
    renderer->present(PresentAsk{});
    EXPECT_EQ(seen.taken, 2u) << "a package already queued is never queued again";
}

// Lends the model of each package it was given; none for another.
class LentModels final : public ModelPackageViews {
public:
    const ModelAssetView* assetOf(const ModelPackage& package) const override
    {
        const auto found = lent.find(&package);
        return found == lent.end() ? nullptr : &found->second->view;
    }
    std::map<const ModelPackage*, std::shared_ptr<OwnedModelAsset>> lent;
};

TEST_F(D3D12HostSideTest, APackageHandedOverIsUploadedOnceItsModelIsLent)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::models(impl) = std::make_unique<D3D12ModelPass>();
    const auto standIn = [](const std::shared_ptr<int>& owner) {
        return std::shared_ptr<const ModelPackage>(owner, reinterpret_cast<const ModelPackage*>(owner.get()));
    };
    const auto kartOwner = std::make_shared<int>(0), oakOwner = std::make_shared<int>(0);
    const std::shared_ptr<const ModelPackage> kart = standIn(kartOwner), oak = standIn(oakOwner);
    LentModels views;
    views.lent[kart.get()] = std::make_shared<OwnedModelAsset>(7, 3);

    // Without the lent models nothing leaves the queues.
    renderer->addModels({kart, oak, kart});
    renderer->takeModels({kart});
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::packagesToUpload(impl).size(), 2u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->copies().size(), 0u);

    renderer->lendPackageViews(&views);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::packagesToUpload(impl), ModelPackageList{oak}) << "its model is not lent yet";
    EXPECT_TRUE(D3D12HubProbe::packagesLoaded(impl).empty());
    EXPECT_EQ(D3D12HubProbe::models(impl)->copies().size(), 1u);
    ASSERT_NE(D3D12HubProbe::models(impl)->copies().find(7), nullptr);
    // Handed over and loaded both, it is queued once, so the report counts one model made.
    EXPECT_EQ(D3D12HubProbe::models(impl)->modelQueue().handled(), 1u);
    EXPECT_NE(renderer->info("models").find("  made at the frames' ends: 1 model(s) in "), std::string::npos);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().uploads.uploads, 0u) << "made ahead, not among the frame's uploads";

    // Asked for again, it is neither queued nor uploaded again.
    renderer->addModels({kart});
    renderer->takeModels({kart});
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::models(impl)->modelQueue().handled(), 1u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->copies().size(), 1u);
    renderer->lendPackageViews(nullptr);
}

// Three models lent and three paints worn, each taking 2 ms by the queues' clock: a frame's
// end makes two of each within its 3 ms a queue, the next the third; the model report and
// the present statistics count them.
TEST_F(D3D12HostSideTest, TheModelAndPaintQueuesWorkThreeMillisecondsEachAFrame)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::models(impl) = std::make_unique<D3D12ModelPass>();
    double now = 0;
    LentModels views;
    ModelPackageList packages;
    std::vector<std::shared_ptr<int>> owners;
    for (uint64_t serial = 1; serial <= 3; ++serial) {
        owners.push_back(std::make_shared<int>(0));
        packages.emplace_back(owners.back(), reinterpret_cast<const ModelPackage*>(owners.back().get()));
        views.lent[packages.back().get()] = std::make_shared<OwnedModelAsset>(serial, 3);
    }
    renderer->lendPackageViews(&views);
    renderer->addModels(packages);

    OneEntryCatalogue catalogue("kart", 1, "kart");
    D3D12HubProbe::resolve(impl).objectModels = std::make_unique<SceneModels>();
    D3D12HubProbe::resolve(impl).objectModels->catalogue = &catalogue;
    const std::vector<uint8_t> texels(4, 0x40);
    for (int i = 0; i < 4; ++i) {
        auto paint = std::make_shared<ModelPaintView>();
        paint->painted = i != 3; // the last is not painted yet and waits for nothing
        paint->pictures.push_back({0, true, 1, 1, {texels}});
        FramePlacedModel placed;
        placed.view.paint = paint;
        D3D12HubProbe::resolve(impl).objectModels->placed.push_back(placed);
        // The second placed model wears the first's paint: queued once.
        if (i == 0)
            D3D12HubProbe::resolve(impl).objectModels->placed.push_back(placed);
    }
    impl.takeObjectModels();
    EXPECT_EQ(D3D12HubProbe::models(impl)->paintQueue().size(), 3u);

    // Each item's work takes 2 ms of the clock: the second starts at 2, below 3.
    D3D12HubProbe::models(impl)->setQueueClock([&] { return now += 2.0; });
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::models(impl)->modelQueue().handled(), 2u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->paintQueue().handled(), 2u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->copies().size(), 2u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->paints().size(), 2u);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::models(impl)->copies().size(), 3u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->paints().size(), 3u);
    impl.takeObjectModels();
    EXPECT_EQ(D3D12HubProbe::models(impl)->paintQueue().size(), 0u) << "made paints are not queued again";

    EXPECT_NE(renderer->info("models").find("  made at the frames' ends: 3 model(s) in 6.0 ms, 0 waiting; 3 paint(s) "
                                            "in 6.0 ms, 0 waiting\n"),
              std::string::npos)
        << renderer->info("models");
    const PresentStats stats = renderer->presentStats();
    EXPECT_EQ(stats.work[1].count, 3u);
    EXPECT_EQ(stats.work[1].ms, 6.0);
    EXPECT_EQ(stats.work[2].count, 3u);
    D3D12HubProbe::resolve(impl).objectModels.reset();
    renderer->lendPackageViews(nullptr);
}

TEST_F(D3D12HostSideTest, QueuedPresentsAndPresentCaps)
{
    auto renderer = make();
    EXPECT_EQ(renderer->queuedPresents(), -1) << "no swap chain";
    EXPECT_EQ(renderer->presentCaps().maxSyncInterval, 0);
    EXPECT_TRUE(renderer->presentCaps().lendable);
    start(*renderer);
    EXPECT_EQ(renderer->queuedPresents(), -1) << "before the first present";
    EXPECT_EQ(renderer->presentCaps().maxSyncInterval, 4);
    EXPECT_FALSE(renderer->presentCaps().waitable);
    EXPECT_FALSE(renderer->presentCaps().lowLatency) << "no Reflex on this platform";
    for (int i = 0; i < 3; ++i)
        renderer->present(PresentAsk{});
    const int32_t queued = renderer->queuedPresents();
    EXPECT_GE(queued, 0);
    EXPECT_LE(queued, 16);
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    EXPECT_TRUE(renderer->presentCaps().waitable);
}

} // namespace
} // namespace qv::test
