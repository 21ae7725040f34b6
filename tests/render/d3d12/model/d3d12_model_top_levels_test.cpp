#include "render/d3d12/device/d3d12_structure_rig.h"

#include "render/d3d12/model/d3d12_model_top_levels.h"
#include "render/d3d12/rays/world_box_grid.h"

#include <cmath>

namespace qv::test {
namespace {

// A matrix that scales by s and moves by (x, y, z).
std::array<float, 12> placed(float s, float x, float y, float z)
{
    return {s, 0, 0, x, 0, s, 0, y, 0, 0, s, z};
}

RtModelNode node(int32_t variant, uint32_t firstGeometry, uint64_t offset, bool morphed = false)
{
    RtModelNode n;
    n.hasLevel = true;
    n.variant = variant;
    n.morphed = morphed;
    n.firstGeometry = firstGeometry;
    n.levelOffset = offset;
    n.boxCentre = {0, 1, 0};
    n.halfExtent = {1, 1, 1};
    return n;
}

struct Scene {
    std::vector<RtModelNode> nodes;
    std::vector<std::array<float, 12>> matrices;

    RtPlacement placement(uint8_t bodyKind, int32_t variant, uint32_t firstRow)
    {
        RtPlacement p;
        p.hasCopy = true;
        p.variant = variant;
        p.bodyKind = bodyKind;
        p.poolAddress = 0x40000;
        p.firstRow = firstRow;
        p.nodes = &nodes;
        p.matrices = &matrices;
        p.levels = 2;
        p.geometries = 5;
        p.morphedGeometries = 1;
        p.primitivesLeftOut = 1;
        return p;
    }
};

std::vector<D3D12_RAYTRACING_INSTANCE_DESC> records(StructureRig& rig, const D3D12Texture& level, size_t count)
{
    std::vector<D3D12_RAYTRACING_INSTANCE_DESC> out(count);
    const std::vector<uint8_t> bytes = rig.bytesAt(level.gpuAddress + 64, count * 64);
    std::memcpy(out.data(), bytes.data(), count * 64);
    return out;
}

TEST(D3D12ModelTopLevelsTest, NodesBecomeInstancesWithTheirIdsMasksRowsAndSpheres)
{
    StructureRig rig;
    Scene scene;
    // Node 0 in every variant, node 1 only in variant 3, node 2 without a level, node 3 morphed.
    scene.nodes = {node(-1, 0, 0), node(3, 2, 256), node(-1, 3, 512), node(2, 4, 768, true)};
    scene.nodes[2].hasLevel = false;
    scene.matrices = {placed(1, 10, 0, 0), placed(1, 20, 0, 0), placed(1, 30, 0, 0), placed(2, 10, 4, 0)};
    RtTopLevelFrame frame;
    frame.placements = {scene.placement(0, 2, 7), scene.placement(2, 2, 40)};
    frame.placements.push_back(scene.placement(0, 2, 0));
    frame.placements.back().hasCopy = false;

    D3D12ModelTopLevels levels;
    levels.update(rig.gpu, frame, 12);
    ASSERT_TRUE(levels.ready()) << levels.reason();
    EXPECT_EQ(levels.reason(), "");
    EXPECT_EQ(levels.builds(), 1u);
    EXPECT_EQ(levels.lastFrame(), 12u);
    EXPECT_FALSE(levels.worldBuilt()) << "no world mesh has a structure";
    EXPECT_EQ(&levels.sceneLevel(), &levels.modelsLevel());
    EXPECT_EQ(levels.modelInstances(), 4u) << "two nodes of each of two placements";
    EXPECT_EQ(levels.movingInstances(), 2u);
    EXPECT_EQ(levels.movingSlots().count(), 1u);
    EXPECT_TRUE(levels.movingSlots().test(1));
    EXPECT_EQ(levels.geometrySum(), 10u);
    EXPECT_EQ(levels.levelSum(), 4u);
    EXPECT_EQ(levels.morphedSum(), 2u);
    EXPECT_EQ(levels.leftOutSum(), 2u);

    rig.run();
    EXPECT_EQ(rig.headerAt(levels.modelsLevel().gpuAddress).primitives, 4u);
    const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> r = records(rig, levels.modelsLevel(), 4);
    struct Expected {
        uint32_t id, mask, contribution;
        uint64_t address;
    };
    const Expected expected[] = {
        {0, 0x01, 7, 0x40000},
        {RT_ID_MORPHED | 3, 0x01, 11, 0x40000 + 768},
        {RT_ID_MOVER | (1 << 12), 0x08, 40, 0x40000},
        {RT_ID_MORPHED | RT_ID_MOVER | (1 << 12) | 3, 0x08, 44, 0x40000 + 768},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].InstanceID, expected[i].id) << i;
        EXPECT_EQ(r[i].InstanceMask, expected[i].mask) << i;
        EXPECT_EQ(r[i].InstanceContributionToHitGroupIndex, expected[i].contribution) << i;
        EXPECT_EQ(r[i].Flags, 0u) << i;
        EXPECT_EQ(r[i].AccelerationStructure, expected[i].address) << i;
    }
    EXPECT_EQ(r[1].Transform[0][0], 2.0f);
    EXPECT_EQ(r[1].Transform[1][3], 4.0f);

    // Node 0: centre (10, 1, 0), radius 3; node 3: centre (10, 6, 0), radius 6.
    ASSERT_EQ(levels.modelSpheres().size(), 2u);
    const std::array<float, 4> sphere = levels.modelSpheres()[0];
    EXPECT_FLOAT_EQ(sphere[0], 10.0f);
    EXPECT_FLOAT_EQ(sphere[1], 5.0f) << "the middle of -2 and 12";
    EXPECT_FLOAT_EQ(sphere[3], 7.0f) << "4 to node 0's centre plus its 3, 1 to node 3's plus its 6";
    const std::array<float, 8> box = levels.modelBoxes()[0];
    EXPECT_EQ(box, (std::array<float, 8>{4, -2, -6, 1, 16, 12, 6, 0}));
    EXPECT_EQ(levels.modelBoxes()[2][3], 0.0f) << "a placement without a copy has no box";
    ASSERT_EQ(levels.movingBodySpheres().size(), 1u);
    EXPECT_FLOAT_EQ(levels.movingBodySpheres()[0][3], 1.25f * std::sqrt(12.f * 12 + 14 * 14 + 12 * 12));
    EXPECT_EQ(levels.movingBodyCount(), 1u);
}

TEST(D3D12ModelTopLevelsTest, TheWorldsMeshesFollowTheModelsInTheirOwnTopLevel)
{
    StructureRig rig;
    Scene scene;
    scene.nodes = {node(-1, 0, 0)};
    scene.matrices = {placed(1, 0, 0, 0)};
    D3D12Texture ground;
    D3D12Texture city;
    std::string error;
    ASSERT_TRUE(rig.gpu.createAccelerationBuffer(1024, ground, "bottom", &error)) << error;
    ASSERT_TRUE(rig.gpu.createAccelerationBuffer(1024, city, "bottom", &error)) << error;
    D3D12Texture none;

    struct Case {
        const char* name;
        std::array<const D3D12Texture*, 4> world;
        uint32_t worldInstances;
        uint32_t buildings;
    };
    const Case cases[] = {
        {"the ground alone", {&ground, nullptr, nullptr, nullptr}, 1, 0},
        {"the ground and the city's buildings", {&ground, &none, &city, nullptr}, 2, 1},
    };
    for (const Case& c : cases) {
        RtTopLevelFrame frame;
        frame.placements = {scene.placement(0, 0, 0)};
        frame.origin = {1000, -50, 2000};
        frame.world = c.world;
        D3D12ModelTopLevels levels;
        levels.update(rig.gpu, frame, 1);
        ASSERT_TRUE(levels.ready()) << c.name << ": " << levels.reason();
        EXPECT_TRUE(levels.worldBuilt()) << c.name;
        EXPECT_NE(&levels.sceneLevel(), &levels.modelsLevel()) << c.name;
        EXPECT_EQ(levels.worldInstances(), c.worldInstances) << c.name;
        EXPECT_EQ(levels.buildingInstances(), c.buildings) << c.name;
        rig.run();
        EXPECT_EQ(rig.headerAt(levels.modelsLevel().gpuAddress).primitives, 1u) << c.name;
        const size_t all = 1 + c.worldInstances;
        EXPECT_EQ(rig.headerAt(levels.sceneLevel().gpuAddress).primitives, all) << c.name;
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> r = records(rig, levels.sceneLevel(), all);
        EXPECT_EQ(r[1].InstanceID, RT_ID_WORLD | 0) << c.name;
        EXPECT_EQ(r[1].InstanceMask, 0x02u) << c.name;
        EXPECT_EQ(r[1].AccelerationStructure, ground.gpuAddress) << c.name;
        EXPECT_EQ(r[1].Transform[0][3], -1000.0f) << c.name;
        EXPECT_EQ(r[1].Transform[1][3], 50.0f) << c.name;
        EXPECT_EQ(r[1].Transform[2][3], -2000.0f) << c.name;
        if (all == 3) {
            EXPECT_EQ(r[2].InstanceID, RT_ID_WORLD | 2) << c.name;
            EXPECT_EQ(r[2].InstanceMask, 0x06u) << c.name;
            EXPECT_EQ(r[2].AccelerationStructure, city.gpuAddress) << c.name;
        }
    }
}

TEST(D3D12ModelTopLevelsTest, MovingBodiesPastFiveAndPlacementsPast127AreCountedOnly)
{
    StructureRig rig;
    Scene scene;
    scene.nodes = {node(-1, 0, 0)};
    scene.matrices = {placed(1, 0, 0, 0)};
    RtTopLevelFrame frame;
    for (int i = 0; i < 6; ++i)
        frame.placements.push_back(scene.placement(1, 0, 0));
    for (int i = 6; i < 130; ++i)
        frame.placements.push_back(scene.placement(0, 0, 0));
    frame.placements[10].still = true;
    frame.placements[10].bodyKind = 3;
    D3D12ModelTopLevels levels;
    std::string reason;
    ASSERT_TRUE(levels.build(rig.gpu, frame, reason)) << reason;
    EXPECT_EQ(levels.movingBodySpheres().size(), 5u);
    EXPECT_EQ(levels.movingBodyCount(), 6u);
    EXPECT_EQ(levels.movingSlots().count(), 6u) << "a still body does not move";
    EXPECT_EQ(levels.modelInstances(), 127u);
    EXPECT_EQ(levels.modelSpheres().size(), 127u);
}

// The tree walked in software hands its boxes by slot and which slots are moving bodies:
// a moving body with a box is one moving instance and its sphere the box's centre at 1.25
// times its diagonal; one without triangles in the tree, and a box that is no moving body, add
// nothing. The next frame's boxes forget the last frame's movers.
TEST(D3D12ModelTopLevelsTest, TheSoftwareTreesBoxesGiveTheMovingBodiesTheirSpheresAndSlots)
{
    std::vector<std::array<float, 8>> boxes(4, std::array<float, 8>{});
    boxes[0] = {0, 0, 0, 1, 2, 1, 2, 0};
    boxes[1] = {5, 5, 5, 1, 6, 6, 6, 0};
    boxes[2] = {-4, 1, 0, 1, -2, 1, 0, 0};
    std::bitset<128> movers;
    movers.set(0).set(2).set(3);
    D3D12ModelTopLevels levels;
    levels.keepModelBoxes(boxes, movers, {100, -2, 50});
    // The boxes are from the eye, which the near-building test adds back.
    EXPECT_EQ(levels.origin(), (std::array<double, 3>{100, -2, 50}));
    EXPECT_EQ(levels.movingBodyCount(), 2u);
    EXPECT_EQ(levels.movingInstances(), 2u);
    EXPECT_EQ(levels.movingSlots(), std::bitset<128>().set(0).set(2));
    ASSERT_EQ(levels.movingBodySpheres().size(), 2u);
    EXPECT_EQ(levels.movingBodySpheres()[0], (std::array<float, 4>{1, 0.5f, 1, 3.75f}));
    EXPECT_EQ(levels.movingBodySpheres()[1], (std::array<float, 4>{-3, 1, 0, 2.5f}));
    EXPECT_EQ(levels.modelBoxes()[1], boxes[1]);

    levels.keepModelBoxes(boxes, std::bitset<128>(), {100, -2, 50});
    EXPECT_EQ(levels.movingBodyCount(), 0u);
    EXPECT_EQ(levels.movingInstances(), 0u);
    EXPECT_TRUE(levels.movingSlots().none());
    EXPECT_TRUE(levels.movingBodySpheres().empty());
}

TEST(D3D12ModelTopLevelsTest, ADeviceBelowTier11RecordsNothingAndSaysSo)
{
    StructureRig rig(D3D12_RAYTRACING_TIER_1_0);
    Scene scene;
    scene.nodes = {node(-1, 0, 0)};
    scene.matrices = {placed(1, 0, 0, 0)};
    RtTopLevelFrame frame;
    frame.placements = {scene.placement(0, 0, 0)};
    D3D12ModelTopLevels levels;
    levels.update(rig.gpu, frame, 3);
    EXPECT_FALSE(levels.ready());
    EXPECT_EQ(levels.reason(), "the device has no inline ray queries (DXR tier 1.1)");
    EXPECT_EQ(levels.builds(), 0u);
    EXPECT_FALSE(rig.gpu.listOpen()) << "nothing was recorded";
    EXPECT_EQ(rig.gpu.rtCounters().structuresBuilt, 0u);
}

TEST(D3D12ModelTopLevelsTest, TheNearBuildingTestReachesFromTheModelsSpheres)
{
    StructureRig rig;
    Scene scene;
    scene.nodes = {node(-1, 0, 0)};
    scene.matrices = {placed(1, 0, 0, 0)}; // sphere at (0, 1, 0), radius 3
    WorldBoxGrid grid;
    grid.boxes = {{120, 0, 100, 130, 20, 110}};
    grid.cellStarts = {0, 1};
    grid.boxNumbers = {0};
    grid.cellSize = 1000;
    grid.columns = 1;
    grid.rows = 1;

    D3D12ModelTopLevels levels;
    EXPECT_FALSE(levels.nearBuilding(&grid, 1000)) << "no model sphere yet";
    RtTopLevelFrame frame;
    frame.placements = {scene.placement(0, 0, 0)};
    frame.origin = {100, 0, 100};
    levels.update(rig.gpu, frame, 5);
    ASSERT_TRUE(levels.ready()) << levels.reason();
    EXPECT_FALSE(levels.nearBuilding(nullptr, 100));
    EXPECT_FALSE(levels.nearBuilding(&grid, 16)) << "20 away, 3 + 16 reach";
    EXPECT_EQ(levels.lastMetText(), "");
    EXPECT_TRUE(levels.nearBuilding(&grid, 17));
    EXPECT_TRUE(levels.nearBuilding(&grid, 17));
    EXPECT_EQ(levels.nearFrames(), 1u) << "one top-level frame";
    EXPECT_EQ(levels.lastMetText(), "the last met: box 0, 120 0 100 to 130 20 110, a model's centre at 100 1 100");
    levels.update(rig.gpu, frame, 6);
    EXPECT_TRUE(levels.nearBuilding(&grid, 17));
    EXPECT_EQ(levels.nearFrames(), 2u);
}

} // namespace
} // namespace qv::test
