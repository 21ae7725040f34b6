// The advanced world of a generated ground folder drawn by this backend's frame on lavapipe:
// the folder built as the ground build builds it, uploaded through the backend's ground
// upload, its frame prepared by the stage from the title's camera, and the frame's draw
// sequence walking a ground batch; the shadow cascades hold the ground's depths; the picture
// read back from video memory's mirror holds the ground, the coast's meadow and the water,
// stays within a small tolerance of the golden picture beside this test and, below the
// shore, of the Direct3D 11 backend's, and comes back the same on a second frame.
// QV_UPDATE_GOLDEN=1 writes the golden picture again.
#include "d3d12_renderer_rig.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/frame/console_batch.h"
#include "render/present/gpu_timing.h"
#include "test_paths.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/patch_groups.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/tree_cull_counts.h"
#include "world/render_settings/renderer_options.h"
#include "world/trees/tree_buckets.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

const std::string kGolden = std::string(QV_SOURCE_DIR) + "/tests/render/d3d12/golden/ground_folder_frame.png";
const std::string kD3D11Golden = std::string(QV_SOURCE_DIR) + "/tests/render/d3d11/golden/ground_folder_world.png";

class D3D12GroundFolderFrameTest : public D3D12RendererRig {};

TEST_F(D3D12GroundFolderFrameTest, AGeneratedFolderIsDrawnByTheFrameWithItsGroundAndWater)
{
    // The device keeps its lists' operations and events, which the ground's passes are read by.
    gfx::D3d12Config keeping;
    keeping.debug->autoBreadcrumbs = true;
    keeping.debug->breadcrumbContexts = true;
    auto renderer = make({}, keeping);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.terrainMode = TerrainMode::advanced;
    options.depth = true;
    options.terrainFoliage = 0.05f; // a thin forest, quick to draw
    // The frames are compared with one another, and the canopy capture, taken over several
    // frames, changes the far trees once it lands (its own test draws it).
    options.canopyCapture = false;
    // The full colour program alone, as the Direct3D 11 backend draws the ground, until the
    // variants' frame below.
    options.terrainPatchPrograms = false;
    D3D12HubProbe::planes(impl).setOptions(options);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_ground_folder_frame");
    std::string error;
    ASSERT_TRUE(putGeneratedGround(folder / "ground", stage, error)) << error;

    // The stage is ready once its ground is on the device, its trees joining when they are
    // made; until then it says why not, and the renderer says it waits for the trees.
    impl.checkStageReady();
    ASSERT_TRUE(D3D12HubProbe::terrain(impl).deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);
    EXPECT_FALSE(stage.backendReady);
    EXPECT_EQ(stage.notReadyReason, "the ground is not uploaded yet");
    std::string waiting;
    EXPECT_TRUE(impl.waitingReport(&waiting));
    EXPECT_EQ(waiting, "forest assets are loading on a worker thread");
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!D3D12HubProbe::terrain(impl).forest() && D3D12HubProbe::forestReason(impl).empty() &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        impl.checkStageReady();
    }
    ASSERT_TRUE(D3D12HubProbe::terrain(impl).forest()) << D3D12HubProbe::forestReason(impl);
    EXPECT_FALSE(stage.backendReady);
    EXPECT_EQ(stage.notReadyReason, "the ground is not uploaded yet");
    impl.uploadGround();
    ASSERT_TRUE(D3D12HubProbe::terrain(impl).onDevice()) << D3D12HubProbe::groundUploadError(impl);
    EXPECT_GT(D3D12HubProbe::groundUploadMs(impl), 0.0);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).city().reason, "") << "the city's parts follow the ground's";
    impl.checkStageReady();
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;
    EXPECT_EQ(stage.notReadyReason, "");

    ++D3D12HubProbe::framesHooked(impl);
    prepareCoastFrame(stage);
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    ASSERT_FALSE(stage.patches.empty());
    // The patches' grids take a triangle for four pixels of the view or more here, and a skirt
    // hangs only where the grids beside it meet it at another spacing: the picture below keeps
    // its coast and its golden.
    uint64_t gridTriangles = 0, skirtTriangles = 0, hangingSkirts = 0;
    for (const GroundPatch& p : stage.patches) {
        gridTriangles += 2ull * p.quads * p.quads;
        skirtTriangles += 8ull * p.quads;
        for (int side = 0; side < 4; ++side)
            hangingSkirts += 2ull * p.quads * (p.skirts[size_t(side)] != 0);
    }
    const uint64_t viewPixels = uint64_t(stage.x1 - stage.x0 + 1) * uint64_t(stage.y1 - stage.y0 + 1);
    EXPECT_LE(gridTriangles, viewPixels / 4) << "of " << stage.patches.size() << " patches";
    EXPECT_LT(hangingSkirts, skirtTriangles / 2) << "skirt triangles hanging";
    EXPECT_GT(hangingSkirts, 0u) << "where the finer patches meet the coarser";

    // The frame: the title's world at its ground batch, the display at the origin.
    // The world's view over the display's left three quarters.
    showGroundBatch(impl, kFolderPictureWidth, kFolderPictureHeight, kFolderPictureWidth * 3 / 4);
    const auto drawn = [&] {
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, black);
        impl.drawFrame();
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0,
                                                           kFolderPictureWidth, kFolderPictureHeight, bytes, pitch));
        // The mirror's BGRA rows as RGBA pixels.
        std::vector<uint8_t> rgba(size_t(kFolderPictureWidth) * kFolderPictureHeight * 4);
        for (uint32_t y = 0; y < kFolderPictureHeight && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < kFolderPictureWidth; ++x) {
                const uint8_t* p = &bytes[size_t(y) * pitch + x * 4];
                uint8_t* q = &rgba[(size_t(y) * kFolderPictureWidth + x) * 4];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = p[3];
            }
        return rgba;
    };
    const std::vector<uint8_t> picture = drawn();
    // What the ground's passes into the picture's targets read was made ready before the
    // first of them, so from the first near pass to the end of the far ones the list records
    // no barrier, which would end the one rendering they share.
    bool groundListed = false;
    for (const gfx::D3d12Breadcrumbs& list :
         static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->work().breadcrumbs()) {
        const auto& events = list.contexts;
        const auto ground = [](const auto& e) {
            return e.second.rfind("near ", 0) == 0 || e.second.rfind("far ", 0) == 0;
        };
        const auto first = std::find_if(events.begin(), events.end(), ground);
        if (first == events.end())
            continue;
        groundListed = true;
        // The ground's last pass ends where its own event does.
        uint32_t end = std::prev(std::find_if(events.rbegin(), events.rend(), ground).base())->first;
        for (int open = 0; end < list.operations.size(); ++end) {
            open += list.operations[end] == D3D12_AUTO_BREADCRUMB_OP_BEGINEVENT;
            open -= list.operations[end] == D3D12_AUTO_BREADCRUMB_OP_ENDEVENT;
            if (open == 0)
                break;
        }
        std::string event;
        for (uint32_t op = first->first; op < end; ++op) {
            for (const auto& [at, name] : events)
                event = at <= op ? name : event;
            EXPECT_TRUE(list.operations[op] != D3D12_AUTO_BREADCRUMB_OP_BARRIER &&
                        list.operations[op] != D3D12_AUTO_BREADCRUMB_OP_RESOURCEBARRIER)
                << "a barrier in the ground's pass '" << event << "'";
        }
    }
    EXPECT_TRUE(groundListed) << "the ground's passes among the newest lists' events";
    EXPECT_TRUE(D3D12HubProbe::advancedWorld(impl));
    // The settle's record of the frame: all but the rays, which this device does not trace.
    EXPECT_TRUE(D3D12HubProbe::worldSettle(impl).advanced);
    EXPECT_TRUE(D3D12HubProbe::worldSettle(impl).drawn);
    EXPECT_FLOAT_EQ(D3D12HubProbe::worldSettle(impl).weight, 0.75f);
    EXPECT_FALSE(D3D12HubProbe::worldSettle(impl).raysReady);
    EXPECT_EQ(renderer->settleFrames(), 0);
    EXPECT_EQ(D3D12HubProbe::groundFrames(impl), 1u);
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), ".");
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).draws, 1u) << "the world's depth resolved after the walk";
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).refusals + D3D12HubProbe::sceneDepth(impl).failures, 0u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_GT(D3D12HubProbe::terrain(impl).counts().frame.colourGroups, 0u);
    EXPECT_TRUE(D3D12HubProbe::terrain(impl).counts().frame.undersideLeftOut) << "the eye over the ground";
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDispatches, 0u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().forestCulls, 1u);

    // The main report's ground paragraph gives the frame's draws and the upload's sizes.
    const std::string report = renderer->info("");
    const size_t line = report.find("  terrain gpu: ");
    ASSERT_NE(line, std::string::npos) << report;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", D3D12HubProbe::groundUploadMs(impl));
    const TreeCullCounts trees = D3D12TerrainProbe::forestCountsRead(D3D12HubProbe::terrain(impl))
                                     ? TreeCullCounts::fromWords(
                                           D3D12TerrainProbe::forestCounts(D3D12HubProbe::terrain(impl)).data())
                                     : TreeCullCounts{};
    EXPECT_EQ(report.substr(line, report.find("\n", line) - line),
              std::string("  terrain gpu: shaders made, ground uploaded 1 times (heights 65x49, colour 64x48, 1 pages; "
                          "the last in ") +
                  ms +
                  " ms); last frame 11 patch draws (0 past the near detail, 0 with no made ground, 0 with no bare "
                  "land, 0 with no water, 0 far without holes; the near faces turning the ground's underside to the "
                  "eye left out; 103 of the 256 near patches drawn without their skirts, no side of theirs hanging "
                  "one, 32 of them pieces of 6 crossing the view's edge, 16 more pieces wholly out of view left "
                  "out), 1 building draws, 11 foliage draws indirect (" +
                  std::to_string(D3D12HubProbe::terrain(impl).forestCull().cells) + " cells, " +
                  std::to_string(trees.placed()) + " trees kept, " + std::to_string(trees.culled()) +
                  " candidates culled, arena by arrival), 17 mask-bit draws; 1 frames drawn, 3 cascades drawn");
    // The cells are the forest's the cull ran over; the trees kept, those the counts it read
    // back put in a bucket, and the culled candidates, those that reached their placement and
    // went to no bucket.
    EXPECT_GT(D3D12HubProbe::terrain(impl).forestCull().cells, 0u);
    // The tree meshes' lines read the forest the frame drew with: its assets' status, its
    // two lighting volumes and each draw role's part of the mesh.
    const size_t meshes = report.find("    the tree meshes: four draw roles sharing two physical meshes:\n");
    ASSERT_NE(meshes, std::string::npos) << report;
    const std::string meshLines = report.substr(meshes, report.find("\n    stages: ", meshes) - meshes);
    ASSERT_FALSE(D3D12HubProbe::trees(impl).assets.status.empty());
    EXPECT_NE(meshLines.find("\n      CPU assets: " + D3D12HubProbe::trees(impl).assets.status + "\n"),
              std::string::npos)
        << meshLines;
    EXPECT_NE(meshLines.find("\n      baked lighting: uploaded, 32x48x32 probes/model, six directions; sky occlusion "),
              std::string::npos)
        << meshLines;
    const ForestMeshInfo& mesh = D3D12HubProbe::forest(impl).info;
    for (uint32_t role = 0; role < 4; ++role) {
        EXPECT_GT(mesh[4 + role], 0u) << "role " << role;
        const std::string line = "\n      draw role " + std::to_string(role) + ": " + std::to_string(mesh[4 + role]) +
                                 " vertices per model, base vertex " + std::to_string(mesh[role]) + "; indices bark " +
                                 std::to_string(mesh[8 + role]) + " (twigs from " + std::to_string(mesh[16 + role]) +
                                 ") + leaf " + std::to_string(mesh[12 + role]) + "; cards ";
        EXPECT_NE(meshLines.find(line), std::string::npos) << meshLines;
    }
    EXPECT_GT(D3D12HubProbe::terrain(impl).counts().frame.foliageColour, 0u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).buildings().instances,
              D3D12HubProbe::resolve(impl).terrain->buildingCellsInView.size())
        << "each building in view one instance of the buildings' draws";
    EXPECT_GT(D3D12HubProbe::terrain(impl).buildings().instances, 0u);

    // The shadow cascades are drawn, every draw of theirs run by the device: each of the
    // three holds, as the sun sees it, the ground whose shadow may fall on its slice of the
    // view, a wedge from the eye that leaves most of its map clear (through the picture's
    // camera the ground would fill most of it).
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    // Every use of the frame's resources came after the barrier it needs: the executor put in
    // none of its own (the forest's arguments, drawn from and then read by the far cards).
    const auto* vulkan = dynamic_cast<const gfx::VulkanD3d12Executor*>(
        static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->executor());
    ASSERT_NE(vulkan, nullptr);
    EXPECT_EQ(vulkan->unbarriered(), 0u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, 3u);
    // The device's work comes back to the cascades' memory when the host reads it.
    gfx::D3d12Resource& held = *gfx::asResource(D3D12HubProbe::terrain(impl).cascades().resource.Get());
    ASSERT_NE(static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->executor(), nullptr);
    static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->executor()->hostReads(held);
    const gfx::Resource& cascades = held.memory();
    for (uint32_t i = 0; i < 3; ++i) {
        const gfx::SubresourceLayout slice = cascades.layout(i);
        const uint32_t texels = slice.width * slice.height;
        std::vector<float> depths(texels);
        std::memcpy(depths.data(), cascades.readable() + slice.offset, texels * sizeof(float));
        const auto covered = uint32_t(std::count_if(depths.begin(), depths.end(), [](float d) { return d < 1.0f; }));
        EXPECT_GT(covered, texels / 8) << "cascade " << i;
        EXPECT_LT(covered, texels / 2) << "cascade " << i;
        EXPECT_GE(*std::min_element(depths.begin(), depths.end()), 0.0f) << "cascade " << i;
    }

    const CoastPicture coast = readCoastPicture(picture);
    EXPECT_EQ(coast.skyLit, 0u) << "above the horizon";
    EXPECT_EQ(coast.water, kFolderPictureWidth * (kFolderPictureHeight - 180)) << "the water before the coast";
    EXPECT_EQ(coast.meadow, kFolderPictureWidth) << "the coast's meadow";
    EXPECT_GT(coast.trees, coast.band / 20) << "trees on the land: " << coast.trees << " of " << coast.band;

    // The golden picture, within three levels a channel on all but a few pixels; and below
    // the shore, the water as the Direct3D 11 backend draws it.
    writeGoldenWhenAsked(kGolden, picture);
    uint32_t off = 0;
    ASSERT_TRUE(countOffGolden(kGolden, picture, 3, 0, off, error)) << error;
    EXPECT_LT(off, kFolderPictureWidth * kFolderPictureHeight / 200) << off << " pixels differ from the golden picture";
    ASSERT_TRUE(countOffGolden(kD3D11Golden, picture, 3, 134, off, error)) << error;
    EXPECT_LT(off, kFolderPictureWidth * (kFolderPictureHeight - 134) / 200)
        << off << " pixels differ from the Direct3D 11 backend's picture";

    // The frame's record in the ring.
    const D3D12FrameRecord& record =
        D3D12HubProbe::frameRecords(impl).ring()[D3D12HubProbe::framesHooked(impl) % D3D12FrameRecords::kRing];
    EXPECT_EQ(record.frame, D3D12HubProbe::framesHooked(impl));
    EXPECT_EQ(record.batches, 1u);
    EXPECT_TRUE(record.hasWorld);

    // A second frame, after a settle was asked, restarts the history and gives the very
    // same pixels.
    renderer->settle();
    ++D3D12HubProbe::framesHooked(impl);
    EXPECT_EQ(drawn(), picture);
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).draws, 2u) << "once a frame";
    EXPECT_EQ(D3D12HubProbe::history(impl).reason(), "a settle restarted the history");
    EXPECT_EQ(D3D12HubProbe::history(impl).settleRestarts(), 1u);
    EXPECT_FALSE(D3D12HubProbe::settleAsked(impl));
    EXPECT_EQ(D3D12HubProbe::groundFrames(impl), 2u);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().forestCulls, 2u);
    // The ground's frame starts by filling the haze grid, once a console frame.
    const D3D12HazeGrid& haze = D3D12HubProbe::terrain(impl).haze();
    EXPECT_TRUE(haze.filled) << haze.reason;
    EXPECT_EQ(haze.fills, 2u);
    EXPECT_EQ(haze.failures, 0u);
    EXPECT_EQ(haze.light.width, D3D12HazeGrid::kWidth);
    GroundFrame again;
    impl.makeGroundFrame(again);
    D3D12HubProbe::terrain(impl).makeHazeGrid(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), again);
    EXPECT_EQ(haze.fills, 2u) << "the same console frame drawn again fills it once";

    // The same view and sun prepared again: every cascade keeps what it was drawn with (none
    // cleared or drawn) and the picture is the very same; the sun turned, all three are
    // drawn again. So with the near cascades kept by their slices (this device's default)
    // and kept only while all they draw is the same.
    const auto preparedAndDrawn = [&](float sunElevation) {
        prepareCoastFrame(stage, sunElevation);
        renderer->settle();
        ++D3D12HubProbe::framesHooked(impl);
        return drawn();
    };
    for (const bool bySlices : {false, true}) {
        SCOPED_TRACE(bySlices ? "kept by their slices" : "kept while the same");
        RendererOptions keeping = D3D12HubProbe::planes(impl).options();
        keeping.nearCascadesKept = bySlices;
        D3D12HubProbe::planes(impl).setOptions(keeping);
        const std::vector<uint8_t> first = preparedAndDrawn(0.698f);
        const uint64_t cascadesKept = D3D12HubProbe::terrain(impl).counts().cascadesDrawn;
        const uint64_t framesKept = stage.keptNearCascades;
        EXPECT_EQ(preparedAndDrawn(0.698f), first);
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesKept);
        EXPECT_EQ(stage.keptNearCascades, framesKept + 2);
        EXPECT_EQ(stage.heldNear[0].age > 0, bySlices);
        EXPECT_NE(preparedAndDrawn(0.6f), first) << "the shadows follow the sun";
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesKept + 3);
        EXPECT_EQ(preparedAndDrawn(0.698f), first);
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesKept + 6);
    }

    // The patches nearer the eye have quads finer than the heights' nodes: in the shadow
    // cascades their meshes join the quads that take one node's height, and the shadows are
    // those of every quad drawn. Each is drawn after the sun moved, so every cascade is drawn
    // again for it.
    const auto afterTheSunMoved = [&](bool everyQuad) {
        static_cast<void>(preparedAndDrawn(0.6f));
        prepareCoastFrame(stage, 0.698f);
        for (GroundPatch& p : stage.patches)
            p.nodes = everyQuad ? 0 : p.nodes;
        uint32_t joined = 0;
        for (int cascade = 0; cascade < 3; ++cascade)
            for (const PatchGroup& group : stage.selectPatches(false, cascade, 0, false))
                joined += group.nodeShift != 0;
        EXPECT_EQ(joined != 0, !everyQuad) << "cascade groups of quads finer than the nodes";
        const uint64_t cascades = D3D12HubProbe::terrain(impl).counts().cascadesDrawn;
        renderer->settle();
        ++D3D12HubProbe::framesHooked(impl);
        std::vector<uint8_t> shown = drawn();
        EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascades + 3);
        return shown;
    };
    EXPECT_EQ(afterTheSunMoved(false), afterTheSunMoved(true));

    // The frame started the ground once, and its draws read the cascades' shadow map.
    EXPECT_EQ(D3D12HubProbe::terrain(impl).frameStarted(), D3D12HubProbe::framesHooked(impl));
    GroundFrame bound;
    impl.makeGroundFrame(bound);
    D3D12HubProbe::terrain(impl).bindGroundConstants(D3D12HubProbe::drawState(impl), bound, false,
                                                     &D3D12HubProbe::gpu(impl));
    EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[11], &D3D12HubProbe::terrain(impl).cascades());
    EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[32], nullptr) << "no wave field for this water";
    D3D12Terrain::unbindGround(D3D12HubProbe::drawState(impl));

    // With the patch programs on, each group takes the variant of its needs, which reads
    // its air from the haze grid (clear here) and leaves out the parts its patches lack: the
    // very picture of the full program, in more groups than the levels alone give.
    options.terrainPatchPrograms = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    ++D3D12HubProbe::framesHooked(impl);
    const std::vector<uint8_t> varied = drawn();
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_GT(D3D12HubProbe::terrain(impl).counts().frame.colourGroups, 4u);
    const CoastPicture variedCoast = readCoastPicture(varied);
    EXPECT_EQ(variedCoast.skyLit, 0u) << "above the horizon";
    EXPECT_EQ(variedCoast.water, kFolderPictureWidth * (kFolderPictureHeight - 180)) << "the water before the coast";
    EXPECT_EQ(varied, picture) << "the variants draw the full program's pixels";
    const D3D12Terrain::FrameCounts& shaded = D3D12HubProbe::terrain(impl).counts().frame;
    EXPECT_GT(shaded.beyondGroups, 0u) << "the far ground past the shading distance";
    EXPECT_GT(shaded.noMadeGroups, 0u) << "the generated ground has no land-use marks";
    // The main report reads the variants' frame's own counts; a frame drawn with the
    // programs off counts no shading parts, since every group then reads as needing all.
    const std::string variedReport = renderer->info("");
    char shadedText[512];
    std::snprintf(shadedText, sizeof shadedText,
                  "patch draws (%u past the near detail, %u with no made ground, %u with no bare land, %u with no "
                  "water, %u far without holes%s%s; %u of the %u near patches drawn without their skirts, no side of "
                  "theirs hanging one, %u of them pieces of %u crossing the view's edge, %u more pieces wholly out of "
                  "view left out)",
                  unsigned(shaded.beyondGroups), unsigned(shaded.noMadeGroups), unsigned(shaded.noBareGroups),
                  unsigned(shaded.noWaterGroups), unsigned(shaded.holelessGroups),
                  shaded.withoutCity ? "; all without the city's branches" : "",
                  shaded.undersideLeftOut ? "; the near faces turning the ground's underside to the eye left out"
                                          : "; every near face drawn, the eye not over the ground round it",
                  unsigned(shaded.skirtlessPatches), unsigned(shaded.nearPatches), unsigned(shaded.pieces),
                  unsigned(shaded.piecedPatches), unsigned(shaded.piecesLeftOut));
    EXPECT_GT(shaded.piecedPatches, 0u);
    EXPECT_NE(variedReport.find(shadedText), std::string::npos) << variedReport;
    options.terrainPatchPrograms = false;
    D3D12HubProbe::planes(impl).setOptions(options);

    // The buildings pass draws one instance a ground point, the built ground's buildings in
    // view: without it the frame keeps the ground's pixels under them, all inside the world's
    // view, and its buildings come back with it.
    ASSERT_EQ(D3D12HubProbe::terrain(impl).buildings().points.firstPartCount,
              D3D12HubProbe::terrain(impl).buildings().points.count);
    options.terrainBuildings = false;
    D3D12HubProbe::planes(impl).setOptions(options);
    ++D3D12HubProbe::framesHooked(impl);
    const std::vector<uint8_t> noBuildings = drawn();
    uint32_t changed = 0, outsideView = 0;
    for (uint32_t i = 0; i < kFolderPictureWidth * kFolderPictureHeight; ++i)
        if (std::memcmp(&noBuildings[size_t(i) * 4], &picture[size_t(i) * 4], 4) != 0) {
            ++changed;
            outsideView += i % kFolderPictureWidth >= kFolderPictureWidth * 3 / 4;
        }
    EXPECT_GT(changed, 0u) << "the buildings cover some of the ground";
    EXPECT_EQ(outsideView, 0u);
    options.terrainBuildings = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    ++D3D12HubProbe::framesHooked(impl);
    EXPECT_EQ(drawn(), picture);

    // Without a stage environment that asks for metering the world is not metered; with
    // one, each frame meters the picture the world was drawn into.
    AtmoStage& sky = D3D12HubProbe::resolve(impl).atmosphere;
    EXPECT_FALSE(sky.metering.hasMeter);
    EXPECT_EQ(D3D12HubProbe::exposureMeter(impl).draws, 0u);
    options.skyMode = SkyMode::physical;
    D3D12HubProbe::planes(impl).setOptions(options);
    sky.medium.present = true;
    sky.medium.metering = 1.0f;
    ++D3D12HubProbe::framesHooked(impl);
    static_cast<void>(drawn());
    EXPECT_TRUE(sky.metering.hasMeter);
    EXPECT_EQ(D3D12HubProbe::exposureMeter(impl).draws, 1u);
    EXPECT_EQ(D3D12HubProbe::exposureMeter(impl).refused, 0u) << D3D12HubProbe::drawState(impl).failure;

    // A change of the ground's maps patches them whole on the device.
    impl.refreshGround({});
    EXPECT_EQ(D3D12HubProbe::groundPatches(impl).patches, 1u);
    EXPECT_EQ(D3D12HubProbe::groundPatches(impl).status, "");

    // The third cull read back the first's counts: trees kept in the buckets.
    ASSERT_TRUE(D3D12TerrainProbe::forestCountsRead(D3D12HubProbe::terrain(impl)));
    const std::array<uint32_t, 32>& counts = D3D12TerrainProbe::forestCounts(D3D12HubProbe::terrain(impl));
    EXPECT_GT(counts[0] + counts[1] + counts[2] + counts[3], 0u) << "the cull kept trees";
    // The frame's report gives the counts the cull read back. Every tree in view here stands
    // in sight of the eye over the coast and is over a pixel high: the cull keeps them all.
    const TreeCullCounts seen = TreeCullCounts::fromWords(counts.data());
    EXPECT_EQ(seen.placed(), seen.gates[3]) << "trees in view " << seen.gates[3] << ", kept " << seen.placed();
    EXPECT_NE(renderer->info("frame").find("      trees: " + std::to_string(seen.placed()) + " placed by the cull - " +
                                           std::to_string(counts[0]) + " near to "),
              std::string::npos);
    // Seen from under the ground, every tree in view stands behind it: the cull lets them
    // through its view's gate and keeps none, and the frames draw no forest.
    prepareCoastFrame(stage, 0.698f, -500);
    for (int frame = 0; frame < 3; ++frame) {
        ++D3D12HubProbe::framesHooked(impl);
        static_cast<void>(drawn());
    }
    const TreeCullCounts under = TreeCullCounts::fromWords(counts.data());
    EXPECT_GT(under.gates[3], 0u) << "trees in view from under the ground";
    EXPECT_EQ(under.placed(), 0u) << "trees the ground hides kept";
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.foliageColour, 0u);
    prepareCoastFrame(stage);
    for (int frame = 0; frame < 3; ++frame) {
        ++D3D12HubProbe::framesHooked(impl);
        static_cast<void>(drawn());
    }
    EXPECT_EQ(TreeCullCounts::fromWords(counts.data()).placed(), seen.placed()) << "the trees over the ground again";

    // Filled by identity, the arena keeps the same trees in each bucket, and the count and
    // write passes agree on every group; the third cull reads the first such one back.
    const std::array<uint32_t, 32> byArrival = counts;
    options.foliageStable = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    for (int frame = 0; frame < 3; ++frame) {
        ++D3D12HubProbe::framesHooked(impl);
        static_cast<void>(drawn());
        ASSERT_TRUE(D3D12HubProbe::terrain(impl).forestCull().arenaByIdentity)
            << D3D12HubProbe::terrain(impl).forestCull().arenaReason;
    }
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDispatches, 0u)
        << D3D12HubProbe::drawState(impl).failure;
    for (size_t bucket = 0; bucket < 4; ++bucket)
        EXPECT_EQ(counts[bucket], byArrival[bucket]) << "bucket " << bucket;
    EXPECT_EQ(counts[16], 0u) << "groups whose two passes disagreed";
    const std::string identity = renderer->info("");
    EXPECT_NE(identity.find(", arena by identity), "), std::string::npos) << identity;
    EXPECT_EQ(identity.find("was asked to be filled by identity"), std::string::npos) << identity;
    // With the forest map's host copy set aside (the device keeps its own) every cell tries
    // all of its placements again: many more candidates, the same trees in each bucket.
    const std::array<uint32_t, 32> thinned = counts;
    const auto bucketRows = [&] {
        std::array<std::vector<uint8_t>, 4> rows;
        for (uint32_t b = 0; b < 4; ++b) {
            std::string failure;
            if (counts[b] != 0)
                EXPECT_TRUE(readBuffer(D3D12HubProbe::gpu(impl), D3D12HubProbe::terrain(impl).forest()->culled,
                                       uint64_t(treeBucketBase(b)) * 64,
                                       uint64_t(std::min(counts[b], kBucketCap[b])) * 64, rows[b], failure))
                    << failure;
        }
        return rows;
    };
    const std::array<std::vector<uint8_t>, 4> thinnedRows = bucketRows();
    std::vector<uint8_t> forestMap;
    std::swap(forestMap, stage.ground->forestMap);
    prepareCoastFrame(stage);
    for (int frame = 0; frame < 3; ++frame) {
        ++D3D12HubProbe::framesHooked(impl);
        static_cast<void>(drawn());
    }
    std::swap(forestMap, stage.ground->forestMap);
    prepareCoastFrame(stage);
    EXPECT_GT(counts[12], thinned[12] * 2) << "the candidates tried";
    for (const size_t word : {0, 1, 2, 3, 8, 9, 10, 11, 14, 15, 16})
        EXPECT_EQ(counts[word], thinned[word]) << "word " << word;
    EXPECT_TRUE(bucketRows() == thinnedRows) << "the trees, in the same order";
    options.foliageStable = false;
    D3D12HubProbe::planes(impl).setOptions(options);

    // The ground's resources on the device, a file and a line each: the haze grid, the
    // ground's slots, the cascades' slices and the forest's objects with its near trees and
    // bands of trees.
    const std::filesystem::path dumpFolder = folder / "dump";
    std::filesystem::create_directories(dumpFolder);
    const std::string dumped = renderer->info("terraindump " + dumpFolder.string());
    for (const char* name : {"  height_l0 ", "  canopy_s3 ", "  cb_water ", "  shadow_s2 ", "  fMesh ", "  fInst ",
                             "  leaf_l0 ", "  treeLight1 ", "  fCount ", "  fArgs ", "  fTrees_b0 "})
        EXPECT_NE(dumped.find(name), std::string::npos) << name << "\n" << dumped;
    EXPECT_EQ(dumped.find("(not written)"), std::string::npos) << dumped;
    EXPECT_EQ(std::filesystem::file_size(dumpFolder / "fArgs.bin"), 360u);
    // The ground points the frame staged, one 16-byte element a building in view.
    ASSERT_GT(D3D12HubProbe::terrain(impl).buildings().points.count, 0u);
    EXPECT_EQ(std::filesystem::file_size(dumpFolder / "bInst.bin"),
              16u * D3D12HubProbe::terrain(impl).buildings().points.count);
    EXPECT_EQ(dumped.rfind("  hazeL ", 0), 0u) << "the haze grid first\n" << dumped;
    // The haze grid alone: its two volumes, 160 by 100 texels by 32 slices of four halves.
    const std::filesystem::path hazeFolder = folder / "haze";
    std::filesystem::create_directories(hazeFolder);
    const std::string hazeListing = renderer->info("hazedump " + hazeFolder.string());
    EXPECT_EQ(hazeListing.rfind("  hazeL          160x3200   8 B a texel  ", 0), 0u) << hazeListing;
    EXPECT_NE(hazeListing.find("\n  hazeT          160x3200   8 B a texel  "), std::string::npos) << hazeListing;
    EXPECT_EQ(std::count(hazeListing.begin(), hazeListing.end(), '\n'), 2);
    EXPECT_EQ(std::filesystem::file_size(hazeFolder / "hazeT.bin"), 160u * 100 * 32 * 8);

    // The near forest's instances for rays: none are made without ray tracing.
    EXPECT_EQ(renderer->info("forestrt 2"), "the near forest's instances are not made\n");

    // The cascades follow the stage's sun: below the horizon it casts no shadow (its weight
    // 0), and the frame draws its ground without them (no cascade step at all, so no
    // "cascades start" among the frame's GPU probes), the maps keeping what they hold; back
    // up, they are drawn again. The renderer's shadow switch stays on throughout.
    EXPECT_EQ(renderer->info("gputime probes on"), "gpu probes on, timings cleared\n");
    const auto probed = [&] {
        return probesOf(impl, [&] {
            ++D3D12HubProbe::framesHooked(impl);
            static_cast<void>(drawn());
        });
    };
    const auto has = [](const std::vector<std::string>& labels, const char* label) {
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    ASSERT_TRUE(options.terrainShadows);
    const uint64_t cascadesBefore = D3D12HubProbe::terrain(impl).counts().cascadesDrawn;
    const uint64_t groundsBefore = D3D12HubProbe::groundFrames(impl);
    prepareCoastFrame(stage, -0.2f);
    EXPECT_EQ(stage.constants.tSun[3], 0.0f);
    std::vector<std::string> labels = probed();
    EXPECT_EQ(D3D12HubProbe::groundFrames(impl), groundsBefore + 1);
    EXPECT_TRUE(has(labels, "ground start")) << "the probes are taken";
    EXPECT_FALSE(has(labels, "cascades start")) << "no cascade step without the sun's shadow";
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesBefore);
    prepareCoastFrame(stage);
    EXPECT_EQ(stage.constants.tSun[3], 1.0f);
    labels = probed();
    EXPECT_TRUE(has(labels, "cascades start"));
    EXPECT_GT(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesBefore);

    // A physical sea of one cascade: the wave registers of cascades two and three repeat the
    // first cascade's maps, and the wave rows go over the frame's water block.
    options.waterMode = WaterMode::physical;
    options.spectrumWaves = true;
    options.cascades = 1;
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12WaveSpectrum& waves = D3D12HubProbe::terrain(impl).waves();
    ASSERT_TRUE(waves.makeWaveSpectrum(D3D12HubProbe::gpu(impl), options, stage)) << waves.reason();
    ASSERT_EQ(waves.cascadeCount(), 1u);
    impl.makeGroundFrame(bound);
    D3D12HubProbe::terrain(impl).bindGroundConstants(D3D12HubProbe::drawState(impl), bound, false,
                                                     &D3D12HubProbe::gpu(impl));
    const D3D12WaveSpectrum::Cascade& first = waves.cascade(0);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[32 + i], &first.slope) << i;
        EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[35 + i], &first.shape) << i;
        EXPECT_EQ(D3D12HubProbe::drawState(impl).textures[38 + i], &first.fold) << i;
    }
    EXPECT_EQ(D3D12HubProbe::terrain(impl).waterCopy().wTile, (Float4{waves.constants().cascadeSizes[0], 0, 0, 1}));
    D3D12Terrain::unbindGround(D3D12HubProbe::drawState(impl));

    // The frame's ground step keeps that spectrum and advances its cascade or freezes it, and
    // the report tells the spectrum as the ground renderer holds it.
    ++D3D12HubProbe::framesHooked(impl);
    static_cast<void>(drawn());
    const WaveConstants& made = waves.constants();
    // The device draws on the CPU: one cascade, of the side the field was built at.
    ASSERT_EQ(made.cascadeCount, 1u);
    char tiles[160];
    std::snprintf(tiles, sizeof tiles,
                  "    the sea's waves: a spectrum, one cascade of %u\n      tiles %.0f m; built in %.3f s\n",
                  waves.field().side, double(made.cascadeSizes[0]), waves.buildSeconds());
    char cascadeCounts[160];
    const WaterWaveFrame& frameWaves = D3D12HubProbe::terrain(impl).waterWaves();
    std::snprintf(cascadeCounts, sizeof cascadeCounts,
                  "; 1 cascades, %u of them frozen this frame (the nearest water on screen is %.2f m a pixel, and a "
                  "band goes still past %.2f, ",
                  waves.active()[0] ? 0u : 1u, double(frameWaves.footprint), double(frameWaves.twoTexels[0]));
    const std::string seaReport = renderer->info("");
    EXPECT_NE(seaReport.find(tiles), std::string::npos) << seaReport;
    EXPECT_NE(seaReport.find(cascadeCounts), std::string::npos) << seaReport;
    EXPECT_GT(waves.frames(), 0u) << "the frame advanced it";
    EXPECT_NE(seaReport.find("\n      d3d12: " + std::to_string(waves.builds()) + " builds, " +
                             std::to_string(waves.frames()) + " frames evolved, " +
                             std::to_string(waves.cascadesTransformed()) +
                             " band transforms (two dispatches and three chains each), 0 failures\n"),
              std::string::npos)
        << seaReport;

    // The frame step transforms the waves and captures the stands inside their own GPU spans,
    // and the forest's depth and colour passes are inside theirs: each span the report names
    // is begun and ended, the frame step's outside any other.
    const uint64_t transformed = waves.cascadesTransformed();
    if (!D3D12HubProbe::gpuClock(impl).working())
        D3D12HubProbe::gpuClock(impl).makeReady(D3D12HubProbe::gpu(impl));
    D3D12HubProbe::timing(impl).beginFrame();
    prepareCoastFrame(stage);
    static_cast<void>(drawn());
    const GpuTiming::Slot& slot = D3D12HubProbe::timing(impl).slot(D3D12HubProbe::timing(impl).currentSlot());
    for (const GpuTiming::Span span : {GpuTiming::Span::WaterWaves, GpuTiming::Span::CanopyBake,
                                       GpuTiming::Span::ForestDepth, GpuTiming::Span::TerrainFoliage})
        EXPECT_TRUE(slot.began[uint32_t(span)] && slot.ended[uint32_t(span)]) << GpuTiming::spanLabel(span);
    for (const GpuTiming::Span span : {GpuTiming::Span::WaterWaves, GpuTiming::Span::CanopyBake})
        EXPECT_FALSE(slot.nested[uint32_t(span)]) << GpuTiming::spanLabel(span);
    D3D12HubProbe::timing(impl).endFrame();
    EXPECT_EQ(waves.cascadesTransformed(), transformed + 1);
    // A frame whose patches hold no water reads no wave: they are not transformed for it.
    prepareCoastFrame(stage);
    for (GroundPatch& patch : stage.patches)
        patch.water = false;
    static_cast<void>(drawn());
    EXPECT_EQ(waves.cascadesTransformed(), transformed + 1);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().wavesWithoutWater, 1u);
    EXPECT_NE(renderer->info("").find("      the waves were not transformed in 1 frames whose patches held no water\n"),
              std::string::npos);

    // Low over the coast's steps of ten units, looking east and west across the seams where
    // grids of two spacings meet: each skirt hangs only as far as its side needs, and the
    // picture is that of every skirt hanging a sixteenth of its side (to a pixel), where with
    // none the cracks show at hundreds.
    {
        const auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
            uint32_t n = 0;
            for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
                n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            return n;
        };
        struct View {
            float x, z, height, heading;
        };
        for (const View& view : {View{13012, -3136, 25, 1.45f}, View{13612, -3136, 25, -1.45f}}) {
            SCOPED_TRACE(view.heading);
            prepareLookingFrame(stage, view.x, view.z, view.height, view.heading, 0.15f);
            renderer->settle();
            ++D3D12HubProbe::framesHooked(impl);
            const std::vector<uint8_t> judged = drawn();
            const std::vector<GroundPatch> patches = stage.patches;
            uint32_t shortened = 0;
            for (const GroundPatch& p : patches)
                for (const uint8_t code : p.skirts)
                    shortened += code != 0 && code < GroundPatch::kFullSkirt;
            EXPECT_GT(shortened, 0u) << "skirts shorter than a sixteenth";
            const auto hanging = [&](uint8_t code) {
                for (GroundPatch& p : stage.patches)
                    p.skirts.fill(code);
                renderer->settle();
                ++D3D12HubProbe::framesHooked(impl);
                std::vector<uint8_t> picture = drawn();
                stage.patches = patches;
                return picture;
            };
            const std::vector<uint8_t> full = hanging(GroundPatch::kFullSkirt), none = hanging(0);
            EXPECT_LE(differing(judged, full), 1u);
            EXPECT_GT(differing(none, full), 100u) << "the view shows its cracks";

            // The patches crossing the view's edge are drawn as their pieces in view, with
            // fewer triangles than they hold; drawn whole, the picture is the same.
            EXPECT_GT(stage.piecedPatches, 0u);
            EXPECT_GT(stage.piecesLeftOut, 0u);
            uint64_t whole = 0, cut = 0;
            for (const GroundPatch& p : stage.patches)
                whole += p.pieced ? 2ull * p.quads * p.quads : 0;
            for (const GroundPatch& p : stage.pieces)
                cut += 2ull * p.quads * p.quads;
            EXPECT_LT(cut, whole);
            const auto redrawn = [&] {
                renderer->settle();
                ++D3D12HubProbe::framesHooked(impl);
                return drawn();
            };
            const std::vector<uint8_t> inPieces = redrawn();
            const std::vector<GroundPatch> pieces = stage.pieces;
            stage.pieces.clear();
            for (GroundPatch& p : stage.patches)
                p.pieced = false;
            EXPECT_EQ(differing(redrawn(), inPieces), 0u) << "the patches drawn whole";
            stage.patches = patches;
            stage.pieces = pieces;
        }
    }
}

TEST_F(D3D12GroundFolderFrameTest, TheGroundsUploadAndReadinessSayWhyNot)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    RendererOptions options = D3D12HubProbe::planes(impl).options();

    // The tile stage's ground without a tile set: not ready, nothing uploaded.
    options.terrainMode = TerrainMode::modern;
    D3D12HubProbe::planes(impl).setOptions(options);
    impl.checkStageReady();
    EXPECT_FALSE(stage.backendReady);
    EXPECT_EQ(stage.notReadyReason, "the tile set is not uploaded yet");
    impl.uploadGround();
    impl.refreshGround({});
    EXPECT_EQ(D3D12HubProbe::terrain(impl).uploads(), 0u);
    EXPECT_EQ(D3D12HubProbe::groundPatches(impl).patches, 0u);

    // The built ground: none yet, then one the device refuses.
    options.terrainMode = TerrainMode::advanced;
    D3D12HubProbe::planes(impl).setOptions(options);
    impl.checkStageReady();
    ASSERT_TRUE(D3D12HubProbe::terrain(impl).deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);
    ::testing::internal::CaptureStdout();
    impl.uploadGround();
    static_cast<void>(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(D3D12HubProbe::groundUploadError(impl), "no built ground to upload");
    EXPECT_FALSE(D3D12HubProbe::terrain(impl).onDevice());
    // The main report's ground line says why the ground is not drawn.
    const auto groundLine = [&] {
        const std::string report = renderer->info("");
        const size_t at = report.find("  terrain gpu: ");
        return at == std::string::npos ? report : report.substr(at, report.find('\n', at) - at);
    };
    const std::string missing = groundLine();
    EXPECT_NE(missing.find("; 0 frames drawn, 0 cascades drawn - no built ground to upload"), std::string::npos)
        << missing;
    TempFolder folder("d3d12_ground_refused");
    std::string error;
    ASSERT_TRUE(putGeneratedGround(folder / "ground", stage, error)) << error;
    D3D12HubProbe::gpu(impl).setRefusalThreshold(1);
    ::testing::internal::CaptureStdout();
    impl.uploadGround();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(D3D12HubProbe::groundUploadError(impl).rfind("the height texture was refused: ", 0), 0u)
        << D3D12HubProbe::groundUploadError(impl);
    EXPECT_NE(printed.find("d3d12: the ground was not uploaded: the height texture was refused: "), std::string::npos)
        << printed;
    EXPECT_FALSE(D3D12HubProbe::terrain(impl).onDevice());
    const std::string refused = groundLine();
    EXPECT_NE(refused.find(" cascades drawn - the height texture was refused: "), std::string::npos) << refused;
    // Nothing on the device, nothing to patch.
    impl.refreshGround({});
    EXPECT_EQ(D3D12HubProbe::groundPatches(impl).patches, 0u);
}

TEST_F(D3D12GroundFolderFrameTest, AFrameWithoutAGroundWalksItsBatchesPlainly)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    // The title's 2D around its world, with no ground the backend can draw: every record is
    // walked plainly, the ground's batch draws nothing and the world is not metered.
    ConsoleBatch before, ground, after;
    before.vertexCount = after.vertexCount = 3;
    before.sequence = 0;
    ground.batchKind = BatchKind::ground;
    ground.sequence = 1;
    after.sequence = 2;
    D3D12HubProbe::builder(impl).batches = {before, ground, after};
    D3D12HubProbe::builder(impl).mainView.count = 1; // the ground, as the builder counts the world's batches
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_FALSE(D3D12HubProbe::advancedWorld(impl));
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), "p.p");
    EXPECT_EQ(D3D12HubProbe::groundFrames(impl), 0u);
    EXPECT_FALSE(D3D12HubProbe::resolve(impl).atmosphere.metering.hasMeter);
    const D3D12FrameRecord& record =
        D3D12HubProbe::frameRecords(impl).ring()[D3D12HubProbe::framesHooked(impl) % D3D12FrameRecords::kRing];
    EXPECT_EQ(record.batches, 3u);
    EXPECT_TRUE(record.hasWorld);

    // An empty list: nothing walked, the record says so.
    D3D12HubProbe::builder(impl).batches.clear();
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::frameWalk(impl).commandMap(), "");
    EXPECT_FALSE(D3D12HubProbe::frameRecords(impl)
                     .ring()[D3D12HubProbe::framesHooked(impl) % D3D12FrameRecords::kRing]
                     .hasWorld);
}

TEST_F(D3D12GroundFolderFrameTest, AFrameHasAWorldWhenTheBuilderCountsWorldBatches)
{
    struct Case {
        BatchKind kind;
        uint32_t counted;
        bool world;
        const char* what;
    };
    const Case cases[] = {
        {BatchKind::draw, 1, true, "the console's own 3D world, with no ground or models"},
        {BatchKind::ground, 0, false, "a ground batch the builder did not count"},
        {BatchKind::draw, 0, false, "2D only"},
    };
    for (const Case& c : cases) {
        auto renderer = make();
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        ConsoleBatch batch;
        batch.batchKind = c.kind;
        batch.sequence = 1;
        D3D12HubProbe::builder(impl).batches = {batch};
        D3D12HubProbe::builder(impl).mainView.count = c.counted;
        D3D12HubProbe::worldRect(impl) = {0, 0, 320, 240};
        ++D3D12HubProbe::framesHooked(impl);
        impl.drawFrame();
        EXPECT_EQ(D3D12HubProbe::frameRecords(impl)
                      .ring()[D3D12HubProbe::framesHooked(impl) % D3D12FrameRecords::kRing]
                      .hasWorld,
                  c.world)
            << c.what;
        // The ledger opens the frame's world under its rectangle.
        EXPECT_EQ(D3D12HubProbe::resolve(impl).ledger.currentWorld != 0, c.world) << c.what;
        EXPECT_EQ(D3D12HubProbe::resolve(impl).ledger.worlds.idFor({0, 0, 320, 240}) != 0, c.world) << c.what;
        EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).asked, c.world) << c.what;
    }
}

} // namespace
} // namespace qv::test
