#include "render/d3d12/device/d3d12_structure_rig.h"

#include "render/d3d12/rays/d3d12_rt_world_parts.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace qv::test {
namespace {

WorldRtGroundInputs flatGround(uint32_t across, uint32_t down)
{
    WorldRtGroundInputs ground;
    ground.across = across;
    ground.down = down;
    ground.heights.assign(size_t(across) * down, 0);
    return ground;
}

// One tile building kind of n triangles, with the part number and class given per triangle.
void addTileVertex(WorldRtTileInputs& tiles, float x, float y, float z, uint8_t partPlusOne, float type)
{
    float v[12] = {x, y, z, 0, 0, 0, 0, 0, 0, 0, 0, type};
    std::memcpy(reinterpret_cast<uint8_t*>(v) + 31, &partPlusOne, 1);
    tiles.vertices.insert(tiles.vertices.end(), v, v + 12);
}

TEST(WorldRtWorkerTest, TheGroundIsSampledAtTheStrideAndItsLastNode)
{
    WorldRtGroundInputs big = flatGround(1025, 1025);
    const WorldRtMesh mesh = WorldRtWorker::groundMesh(big, 4);
    EXPECT_EQ(mesh.positions.size(), 257u * 257u * 3u);
    EXPECT_EQ(mesh.triangles(), 131072u);

    const WorldRtMesh wide = WorldRtWorker::groundMesh(big, 1000);
    ASSERT_EQ(wide.positions.size(), 9u * 3u);
    EXPECT_EQ(wide.positions[0], 0.0f);
    EXPECT_EQ(wide.positions[3], 1000.0f);
    EXPECT_EQ(wide.positions[6], 1024.0f) << "the last column";

    EXPECT_TRUE(WorldRtWorker::groundMesh(flatGround(1, 40), 4).positions.empty()) << "1 x N nodes: no part";
    EXPECT_TRUE(WorldRtWorker::groundMesh(WorldRtGroundInputs{}, 4).positions.empty());

    // A vertex from its node: x and z through the cells and the origin, y down.
    WorldRtGroundInputs small = flatGround(3, 2);
    small.perCell = 2;
    small.heights = {0, 0, 10, 0, 0, 0};
    small.heightScale = 0.5f;
    small.heightOffset = 1.0f;
    small.originX = 4.0f;
    small.originZ = -2.0f;
    small.unitsPerCell = 8.0f;
    const WorldRtMesh grid = WorldRtWorker::groundMesh(small, 1);
    ASSERT_EQ(grid.positions.size(), 18u);
    EXPECT_FLOAT_EQ(grid.positions[6], (2.0f / 2.0f + 4.0f) * 8.0f);
    EXPECT_FLOAT_EQ(grid.positions[7], -(10 * 0.5f + 1.0f));
    EXPECT_FLOAT_EQ(grid.positions[8], -16.0f);
    EXPECT_EQ(grid.indices, (std::vector<uint32_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
}

TEST(WorldRtWorkerTest, TileBuildingsKeepTheirPartsUnlessMaskedOrLeftOut)
{
    WorldRtTileInputs tiles;
    for (int k = 0; k < 3; ++k)
        addTileVertex(tiles, float(k), 1.0f, 0.0f, 1, 0.0f); // part 0
    for (int k = 0; k < 3; ++k)
        addTileVertex(tiles, float(k), 2.0f, 0.0f, 4, 0.0f); // part 3
    for (int k = 0; k < 3; ++k)
        addTileVertex(tiles, float(k), 3.0f, 0.0f, 1, 2.0f); // class 2
    tiles.kinds = {{0, 9}};
    tiles.buildings = {{100.0f, 50.0f, 1, 0}, {0.0f, 0.0f, 0, 0}, {0.0f, 0.0f, 7, 0}}; // no kind, an unknown kind
    tiles.extra = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    WorldRtMesh all = WorldRtWorker::tileBuildingsMesh(tiles);
    EXPECT_EQ(all.triangles(), 4u) << "mask 0 keeps all three, then the extra one";
    EXPECT_EQ(all.positions[0], 100.0f) << "moved by the building's offsets";
    EXPECT_EQ(all.positions[2], 50.0f);
    EXPECT_EQ(all.positions[27], 9.0f);

    tiles.buildings[0].partMask = 1u << 3;
    tiles.leaveOut = true;
    const WorldRtMesh some = WorldRtWorker::tileBuildingsMesh(tiles);
    ASSERT_EQ(some.triangles(), 2u);
    EXPECT_EQ(some.positions[1], 1.0f) << "only part 0 and the extra";
}

TEST(WorldRtWorkerTest, CityCellsResolveTheirBuildingsAndThePlansExtras)
{
    WorldRtCityInputs city;
    city.present = true;
    city.columns = 3;
    city.rows = 2;
    city.cellBuilding = {-1, 1, -1, -1, -1, 2};
    city.cellKinds = {2, 0, 0, 9, 0, 0}; // kind 2 → building 0; kind 9 is past the list
    city.kinds = {2, 0};
    city.buildingHasTriangles = {true, true, false};
    city.extra = {{2, 1, 1}, {0, 0, 5}};
    std::vector<std::array<uint32_t, 3>> added;
    city.addBuilding = [&](int32_t building, uint32_t column, uint32_t row, WorldRtMesh& mesh) {
        added.push_back({uint32_t(building), column, row});
        mesh.positions.insert(mesh.positions.end(), 9, float(building));
    };
    const WorldRtMesh mesh = WorldRtWorker::cityBuildingsMesh(city);
    EXPECT_EQ(added, (std::vector<std::array<uint32_t, 3>>{{0, 0, 0}, {1, 1, 0}, {1, 2, 1}}))
        << "building 2 has no triangles, building 5 is unknown";
    EXPECT_EQ(mesh.triangles(), 3u);
    city.present = false;
    EXPECT_EQ(WorldRtWorker::cityBuildingsMesh(city).triangles(), 0u);
}

TEST(WorldRtWorkerTest, APartIsStagedInThePlainUploadHeapUntilTheStarterGivesTheDevicesChoice)
{
    const WorldRtWorker unstarted(nullptr, {});
    EXPECT_EQ(unstarted.uploadHeap, D3D12_HEAP_TYPE_UPLOAD);

    // A device with the GPU's own upload heap: the layer chooses it, and a part staged in
    // it lands there.
    StructureRig rig;
    ASSERT_EQ(rig.gpu.uploadHeapType(), D3D12_HEAP_TYPE_GPU_UPLOAD);
    WorldRtMesh mesh;
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const D3D12_HEAP_TYPE heap : {D3D12_HEAP_TYPE_UPLOAD, D3D12_HEAP_TYPE_GPU_UPLOAD}) {
        RtStagedMesh part;
        ASSERT_TRUE(prepareWorldPart(rig.device.Get(), mesh, part, heap)) << part.reason;
        D3D12_HEAP_PROPERTIES properties{};
        ASSERT_EQ(part.upload->GetHeapProperties(&properties, nullptr), S_OK);
        EXPECT_EQ(properties.Type, heap);
    }
}

TEST(WorldRtWorkerTest, TheStructuresGridCellsAndBoxes)
{
    WorldBoxGrid grid;
    std::vector<float> soup;
    for (int t = 0; t < 33; ++t)
        soup.insert(soup.end(), {float(t), 0, 0, float(t) + 1, 1, 0, float(t), 0, 1});
    triangleRunBoxes(soup, {}, grid.boxes);
    ASSERT_EQ(grid.boxes.size(), 2u) << "33 small triangles: 32 and 1";

    grid.boxes = {{0, -5, 0, 10, 0, 10}, {9990, -20, 290, 10000, 0, 300}};
    grid.build();
    EXPECT_FLOAT_EQ(grid.cellSize, 19.53125f);
    EXPECT_EQ(grid.columns, 512u);
    EXPECT_EQ(grid.rows, 16u);
    EXPECT_EQ(grid.leastY, -20.0f);
    EXPECT_EQ(grid.firstWithin({5, -1, 5}, 1), 1u);
    EXPECT_EQ(grid.firstWithin({9995, -1, 295}, 1), 2u);
    EXPECT_EQ(grid.firstWithin({5000, -1, 150}, 10), 0u);
    grid.boxes.clear();
    grid.build();
    EXPECT_EQ(grid.columns, 0u);
    EXPECT_TRUE(grid.cellStarts.empty());
}

// A world of a ground, one tile building kind of many triangles and the city's structures,
// with no city buildings.
WorldRtInputs smallWorld(uint32_t across = 9)
{
    WorldRtInputs inputs;
    inputs.ground = flatGround(across, across);
    inputs.groundStride = 1;
    for (int t = 0; t < 32; ++t)
        for (int k = 0; k < 3; ++k)
            addTileVertex(inputs.tiles, float(t + k), float(k), 0.0f, 1, 0.0f);
    inputs.tiles.kinds = {{0, 96}};
    inputs.tiles.buildings = {{0, 0, 1, 0}};
    inputs.city.present = true;
    for (int t = 0; t < 20; ++t)
        inputs.city.structures.positions.insert(inputs.city.structures.positions.end(),
                                                {0, 0, float(t), 1, 0, float(t), 0, 1, float(t)});
    return inputs;
}

// Frames go by (each submitted and waited for) until the worker's results are taken.
uint64_t waitForTheWorker(StructureRig& rig, D3D12WorldRtParts& parts, uint64_t frame)
{
    for (int tries = 0; parts.finishFrame() == 0 && tries < 2000; ++tries) {
        parts.takeWorldParts(rig.gpu, ++frame);
        if (parts.finishFrame() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NE(parts.finishFrame(), 0u) << "the worker never finished";
    return frame;
}

TEST(WorldRtPartsTest, APartAFrameIsBuiltThenCompactedOneAFrame)
{
    StructureRig rig;
    D3D12WorldRtParts parts;
    ASSERT_TRUE(parts.restartIfChanged({1, true, 1, nullptr}, rig.gpu, [] { return smallWorld(); }));
    uint64_t frame = waitForTheWorker(rig, parts, 0);
    EXPECT_EQ(parts.partsReady(), 3u) << "the city's buildings have no triangles";
    EXPECT_TRUE(parts.status().empty()) << parts.status();
    EXPECT_EQ(parts.triangles(), (std::array<uint32_t, 4>{128, 32, 0, 20}));
    EXPECT_EQ(parts.groundBounds(), (std::array<float, 6>{0, 0, 0, 8, 0, 8}));
    EXPECT_GT(parts.structureGrid().boxes.size(), 0u) << "the buildings and structures boxed";

    // The frame that took the results built the ground, and only it.
    const auto built = [&] {
        std::array<bool, 4> out{};
        for (size_t p = 0; p < 4; ++p)
            out[p] = parts.structures()[p].resource != nullptr;
        return out;
    };
    EXPECT_EQ(built(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(parts.lastBuiltFrame(), frame);
    parts.takeWorldParts(rig.gpu, frame);
    EXPECT_EQ(built(), (std::array<bool, 4>{true, false, false, false})) << "a frame seen twice takes nothing";
    rig.run();
    parts.takeWorldParts(rig.gpu, ++frame);
    EXPECT_EQ(built(), (std::array<bool, 4>{true, true, false, false}));
    rig.run();
    parts.takeWorldParts(rig.gpu, ++frame);
    EXPECT_EQ(built(), (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 3u);
    const std::array<uint64_t, 4> full = {parts.structures()[0].byteSize, parts.structures()[1].byteSize, 0,
                                          parts.structures()[3].byteSize};
    EXPECT_EQ(full, (std::array<uint64_t, 4>{8448, 2304, 0, 1536})) << "256 + 64 a triangle, up to 256";
    EXPECT_EQ(parts.bytes(), 8448u + 2304u + 1536u);
    rig.run();

    // Then one compacting copy a frame, in part order.
    const uint64_t compactionsBefore = rig.gpu.rtCounters().compactions;
    for (size_t p : {0, 1, 3}) {
        EXPECT_TRUE(parts.working());
        parts.takeWorldParts(rig.gpu, ++frame);
        rig.run();
        EXPECT_EQ(rig.gpu.rtCounters().compactions, compactionsBefore + (p == 0 ? 1 : p == 1 ? 2 : 3));
    }
    EXPECT_EQ(parts.structures()[0].byteSize, 6400u) << "256 + 48 a triangle, up to 256";
    EXPECT_EQ(parts.structures()[1].byteSize, 1792u);
    EXPECT_EQ(parts.structures()[3].byteSize, 1280u);
    EXPECT_EQ(parts.bytes(), 6400u + 1792u + 1280u);
    EXPECT_EQ(parts.bytesBuilt(), 8448u + 2304u + 1536u);
    EXPECT_FALSE(parts.working()) << "nothing left to compact: the worker went";
    EXPECT_EQ(parts.endFrame(), frame);
    EXPECT_TRUE(parts.status().empty()) << parts.status();
}

TEST(WorldRtPartsTest, TheWorkerRestartsWhenTheWorldsInputsChange)
{
    StructureRig rig;
    D3D12WorldRtParts parts;
    int starts = 0;
    const auto inputs = [&] {
        ++starts;
        return smallWorld();
    };
    const WorldRtStartKey first{3, true, 4, &rig};
    ASSERT_TRUE(parts.restartIfChanged(first, rig.gpu, inputs));
    EXPECT_FALSE(parts.restartIfChanged(first, rig.gpu, inputs)) << "nothing changed";
    uint64_t frame = waitForTheWorker(rig, parts, 0);
    rig.run();
    EXPECT_TRUE(parts.structures()[0].resource);

    // Each of the four triggers starts it again; the running one is retired.
    int n = 0;
    for (WorldRtStartKey key : {WorldRtStartKey{4, true, 4, &rig}, WorldRtStartKey{4, false, 4, &rig},
                                WorldRtStartKey{4, false, 2, &rig}, WorldRtStartKey{4, false, 2, &parts}}) {
        EXPECT_TRUE(parts.restartIfChanged(key, rig.gpu, inputs)) << n;
        EXPECT_EQ(parts.retiredWorkers(), size_t(n) + 1) << n;
        ++n;
    }
    EXPECT_EQ(starts, 5);
    EXPECT_FALSE(parts.structures()[0].resource) << "the last world's structures let go";
    EXPECT_EQ(parts.partsReady(), 0u);
    frame = waitForTheWorker(rig, parts, frame);
    for (int tries = 0; parts.retiredWorkers() != 0 && tries < 2000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        parts.takeWorldParts(rig.gpu, ++frame);
    }
    EXPECT_EQ(parts.retiredWorkers(), 0u) << "reaped once their threads ended";
    EXPECT_EQ(parts.partsReady(), 3u);
    // Going away with compactions still asked for: their read-backs go under the fence.
    const size_t deferred = rig.gpu.deferredCount();
    parts.shutdown(rig.gpu);
    EXPECT_GT(rig.gpu.deferredCount(), deferred);
    EXPECT_FALSE(parts.working());
    rig.run();
}

// A stop asked is seen between the worker's steps: the world asked to stop before its first
// step leaves every step undone and stages nothing; the same world unasked is built whole.
TEST(WorldRtWorkerTest, AStopAskedLeavesTheRemainingStepsUndone)
{
    StructureRig rig;
    for (const bool stop : {true, false}) {
        WorldRtWorker worker(rig.device.Get(), smallWorld());
        if (stop)
            worker.askStop();
        worker.start();
        worker.join();
        EXPECT_TRUE(worker.done()) << stop;
        EXPECT_EQ(worker.abandoned(), stop);
        size_t staged = 0;
        uint32_t triangles = 0;
        for (size_t p = 0; p < kWorldRtParts; ++p) {
            staged += worker.parts[p].upload ? 1 : 0;
            triangles += worker.triangles[p];
        }
        EXPECT_EQ(staged, stop ? 0u : 3u) << stop;
        EXPECT_EQ(triangles == 0, stop) << stop;
        for (RtStagedMesh& part : worker.parts)
            releasePartInputs(rig.gpu, part);
    }
    rig.run();
}

TEST(WorldRtPartsTest, APartThatFailsIsLeftOutWithItsText)
{
    StructureRig rig(D3D12_RAYTRACING_TIER_1_0);
    D3D12WorldRtParts parts;
    WorldRtInputs world = smallWorld();
    ASSERT_TRUE(parts.restartIfChanged({}, rig.gpu, [&] { return world; }));
    uint64_t frame = waitForTheWorker(rig, parts, 0);
    EXPECT_EQ(parts.status(), "the ground: the device has no inline ray queries (DXR tier 1.1)");
    const size_t deferred = rig.gpu.deferredCount();
    parts.takeWorldParts(rig.gpu, ++frame);
    EXPECT_EQ(rig.gpu.deferredCount(), deferred + 3) << "the failed part's inputs, structure and scratch released";
    parts.takeWorldParts(rig.gpu, ++frame);
    EXPECT_EQ(parts.status(), "the ground: the device has no inline ray queries (DXR tier 1.1); the tiles' buildings: "
                              "the device has no inline ray queries (DXR tier 1.1); the city's structures: the "
                              "device has no inline ray queries (DXR tier 1.1)");
    parts.takeWorldParts(rig.gpu, ++frame);
    EXPECT_FALSE(parts.working()) << "nothing built, nothing to compact";
    EXPECT_EQ(parts.bytes(), 0u);

    RtStagedMesh part;
    EXPECT_FALSE(prepareWorldPart(nullptr, world.city.structures, part));
    EXPECT_EQ(part.reason, "no triangles");
    EXPECT_FALSE(prepareWorldPart(rig.device.Get(), WorldRtMesh{}, part));
    EXPECT_EQ(part.reason, "no triangles");
}

} // namespace
} // namespace qv::test
