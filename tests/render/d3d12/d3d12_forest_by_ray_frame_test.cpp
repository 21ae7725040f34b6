// The forest by ray in the backend's frames over a generated ground folder on lavapipe: while
// the rays wish the forest, the ground's frame start chooses the cells about the frame's
// model, the forest's cull kernel makes their trees into the arena and the counts and the
// trees come back two frames late; where the rays are walked in software the forest's tree
// is built of those trees, instances of the tree models' meshes, and handed to the model pass, and the report's line
// tells the real counts, also for frames drawn many serials apart. Once the rays no longer wish the forest, the runs
// stop.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/rays/d3d12_rays_door.h"
#include "render/d3d12/rays/soft_forest_tree.h"
#include "render/frame/console_batch.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace qv::test {
namespace {

class D3D12ForestByRayFrameTest : public D3D12RendererRig {};

TEST_F(D3D12ForestByRayFrameTest, TheFrameStartMakesTheTreesAboutAModelAndTheWalkTakesThem)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.terrainMode = TerrainMode::advanced;
    options.depth = true;
    options.terrainFoliage = 0.05f; // a thin forest, quick to draw
    options.canopyCapture = false;
    D3D12HubProbe::planes(impl).setOptions(options);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_forest_by_ray_frame");
    putGroundWithForest(impl, folder / "ground");
    if (HasFatalFailure())
        return;
    // The coast's frame: the title's world at its ground batch, the display at the origin.
    ++D3D12HubProbe::framesHooked(impl);
    prepareCoastFrame(stage);
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    showGroundBatch(impl, kFolderPictureWidth, kFolderPictureHeight, kFolderPictureWidth);
    const auto drawn = [&] {
        D3D12HubProbe::gpu(impl).openCommandList();
        impl.drawFrame();
        D3D12HubProbe::gpu(impl).finish();
        ++D3D12HubProbe::framesHooked(impl);
    };
    drawn();
    EXPECT_EQ(D3D12HubProbe::terrain(impl).forestByRay().runs(), 0u) << "no ray wished the forest";

    // A model at the eye, its box as the model pass's software tree gives it, and the rays
    // walked in software wishing the forest about it.
    impl.createModelPrograms();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    D3D12HubProbe::models(impl)->rays().topLevels.keepModelBoxes({{-2, -2, -2, 1, 2, 2, 2, 0}}, {}, {});
    RayWishes wishes;
    wishes.worldWalked = wishes.forestRays = true;
    wishes.nearRadius = 100000;
    wishes.shadowReach = 8000;
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    uint64_t wished = 0;
    while (!frame.world.forestTree && std::chrono::steady_clock::now() < until) {
        frame = D3D12ModelFrame{};
        frame.softwareRays = true;
        impl.prepareWorldRays(frame, wishes, false);
        ++wished;
        drawn();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const D3D12ForestByRay& arena = D3D12HubProbe::terrain(impl).forestByRay();
    EXPECT_TRUE(arena.reason().empty()) << arena.reason();
    EXPECT_EQ(arena.runs(), wished) << "once a frame start while wished";
    EXPECT_GE(arena.runs(), 3u) << "the trees come back two runs late";
    EXPECT_EQ(arena.refusedDispatches(), 0u);
    EXPECT_GT(arena.rayCells(), 0u);
    EXPECT_EQ(arena.cells().near, arena.cells().candidates) << "every cell taken by the near test";
    EXPECT_GT(arena.bucketCounts()[0], 0u) << "the cull kernel made the cells' trees";
    EXPECT_EQ(arena.trees().size(), std::min(arena.bucketCounts()[0], D3D12ForestByRay::arenaTrees));
    // Each tree's second row holds its turn in radians, the angle its third row's cosine and
    // sine are of, and its species with its life over it: every tree the cull keeps stands,
    // for the walk and the ray instances' kernel alike.
    for (const ForestTreeRecord& tree : arena.trees()) {
        EXPECT_GE(standingSpecies(tree), 0) << tree[6];
        EXPECT_GE(tree[5], 0.0f);
        EXPECT_LT(tree[5], 6.2832f);
        EXPECT_NEAR(std::cos(tree[5]), tree[10], 1e-4f);
        EXPECT_NEAR(std::sin(tree[5]), tree[11], 1e-4f);
    }
    ASSERT_NE(frame.world.forestTree, nullptr) << D3D12HubProbe::worldRays(impl).forestReason;
    EXPECT_TRUE(D3D12HubProbe::worldRays(impl).forestTraced);
    EXPECT_GT(frame.world.forestTrees, 0u);
    EXPECT_EQ(frame.world.forestTrees, arena.trees().size()) << "every tree read back stands";
    ASSERT_NE(D3D12HubProbe::terrain(impl).forest(), nullptr);
    const uint32_t modelTriangles = D3D12HubProbe::terrain(impl).forest()->rayModels->triangles;
    EXPECT_GT(modelTriangles, 9u * 1000u) << "the nine models' level-0 meshes";
    EXPECT_EQ(D3D12HubProbe::terrain(impl).softForest().triangles(), modelTriangles);

    // The report's line gives the runs, the counts read back and the cells; the rays walked in
    // software, no instance or structure is on the device, and it says so in place of their zeros.
    const std::string report = renderer->info("");
    const size_t line = report.find("  the near forest by ray (phase 6): ");
    ASSERT_NE(line, std::string::npos) << report;
    const uint32_t cells = arena.rayCells(), candidates = arena.cells().candidates;
    EXPECT_EQ(report.substr(line, report.find('\n', line) - line),
              "  the near forest by ray (phase 6): this frame; " + std::to_string(arena.runs()) +
                  " frames; its arena held " + std::to_string(arena.bucketCounts()[0]) + " trees two frames ago, " +
                  std::to_string(arena.overflowCounts()[0]) + " past its 32768; its trees from " +
                  std::to_string(cells) + " cells about the models toward the sun (of " + std::to_string(candidates) +
                  ")" + (candidates > cells ? ", the nearest kept" : "") +
                  "; no instances nor models' structures on the device - walked in software through " +
                  std::to_string(D3D12HubProbe::terrain(impl).softForest().trees()) +
                  " trees, instances of the nine tree models' " + std::to_string(modelTriangles) +
                  " triangles with their leaves cut out");

    // Frames drawn far apart, as while the pictures' thread draws slower than the title's
    // frames come (the title's frames taken between them draw no world), the models asking
    // after the ground has started its frame, as the program's frame does: the wish of the
    // frame before, many serials old, still holds at the next ground frame's start.
    const uint64_t apart = arena.runs();
    for (int i = 0; i < 3; ++i) {
        D3D12HubProbe::gpu(impl).openCommandList();
        impl.drawFrame();
        frame = D3D12ModelFrame{};
        frame.softwareRays = true;
        impl.prepareWorldRays(frame, wishes, false);
        D3D12HubProbe::gpu(impl).finish();
        D3D12HubProbe::framesHooked(impl) += 40;
    }
    EXPECT_EQ(arena.runs(), apart + 3) << "once a ground frame while wished, however many serials apart";
    EXPECT_NE(frame.world.forestTree, nullptr) << D3D12HubProbe::worldRays(impl).forestReason;

    // No longer wished: the runs stop once the last wish is two frame serials old.
    wishes.forestRays = false;
    const uint64_t runs = arena.runs();
    for (int i = 0; i < 4; ++i) {
        frame = D3D12ModelFrame{};
        impl.prepareWorldRays(frame, wishes, false);
        drawn();
    }
    EXPECT_EQ(arena.runs(), runs + 2) << "the two frame starts within the last wish's reach";
    EXPECT_EQ(frame.world.forestTree, nullptr);
    EXPECT_FALSE(D3D12HubProbe::worldRays(impl).forestTraced);
    D3D12HubProbe::terrain(impl).worldRt().shutdown(D3D12HubProbe::gpu(impl));
    D3D12HubProbe::terrain(impl).softForest().shutdown();
}

} // namespace
} // namespace qv::test
