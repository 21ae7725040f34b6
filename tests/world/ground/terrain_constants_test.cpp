#include "world/ground/terrain_constants.h"

#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

namespace qv {
namespace {

constexpr size_t kRows = sizeof(TerrainConstants) / 16;

// A frame whose every input is distinct, so that a value in the wrong row shows.
struct KnownFrame {
    TerrainView view;
    TerrainFrameLight light;
    TerrainSet set;
    TerrainGround ground;
    RendererOptions options;
    std::vector<float> planTones = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};

    KnownFrame()
    {
        for (int i = 0; i < 9; ++i)
            view.rotation[i] = float(i + 1);
        view.position[0] = 10, view.position[1] = -20, view.position[2] = 30;
        view.h = 256;
        view.centreX = 150, view.centreY = 110;
        view.offsetX = 0, view.offsetY = 240;
        view.x1 = 299, view.y1 = 219;
        light.sun[0] = 0.6f, light.sun[1] = -0.8f, light.sun[2] = 0;
        light.shadows = true;
        light.gain = 1.25f;
        light.level = 0.75f;
        for (int i = 0; i < 9; ++i)
            light.sky[size_t(i)] = {float(i), float(2 * i), float(3 * i)};
        light.fog = {100, 0.002f, 2, 1};
        light.fogColour = {0.5f, 0.25f, 0.125f};
        light.time = 3.5f;
        light.internalScale = 4;
        set.units = 0.25f;
        set.cell = 64;
        set.grid_width = 4, set.grid_height = 3;
        set.origin_x = 2, set.origin_z = -1;
        set.edge_repeat = 4;
        set.shadow_skim = 3;
        set.bare_ground = true;
        set.bare_relief = 0.5f;
        set.upland = true;
        set.canopy_aspect = 1.5f;
        ground.heightsPerCell = 4, ground.texelsPerCell = 8;
        ground.heightBase = -100, ground.heightStep = 0.5f;
        ground.heightsAcross = 17, ground.heightsDown = 13;
        ground.texelsAcross = 32, ground.texelsDown = 24;
        ground.seaLevel = 12;
        ground.forestAcross = 16, ground.forestDown = 12, ground.forestTexelsPerCell = 4;
        ground.mostPlacements = 7;
        ground.canopyCoverage = 0.01f;
        ground.built = true;
        ground.detailAmplitude = 2;
    }

    TerrainConstants fill(const GroundLook* look = nullptr) const
    {
        TerrainConstants block;
        std::memset(&block, 0x5A, sizeof block); // every byte not written must be cleared
        fillTerrainConstants(view, light, set, ground, planTones, look, options, block);
        return block;
    }
};

const float* rowOf(const TerrainConstants& block, size_t row)
{
    return reinterpret_cast<const float*>(&block) + 4 * row;
}

// The golden block of the known frame, row by row; rows not listed are zero.
TEST(TerrainConstantsTest, AKnownFrameGivesTheGoldenBlock)
{
    const KnownFrame frame;
    const TerrainConstants block = frame.fill();
    std::map<size_t, Float4> golden = {
        {0, {1, 2, 3, 0}},
        {1, {4, 5, 6, 0}},
        {2, {7, 8, 9, 0}},
        {3, {10, -20, 30, 0.25f}},
        {4, {256, 150, 350, 0.004f}},
        {5, {0, 0.0625f, 3, 0.5f}},
        {6, {64, 4, 3, 4}},
        {7, {128, -64, 4, 8}},
        {8, {-100, 32767.5f, 17, 13}},
        {9, {32, 24, 0.03125f, 0.041666668f}},
        {10, {0.6f, -0.8f, 0, 1}},
        {11, {1.25f, 6, 0.75f, 20080}},
        {12, {0, 2.2f, 1, 12}},
        {13, {80, 0.0015625f, 80000, 1}},
        {14, {100, 0.002f, 2, 1}},
        {15, {0.5f, 0.25f, 0.125f, 0}},
        {16, {25484000, 0, 3.5f, 96}},
        {38, {0, 0, 0, 1.0f / 2048}},
        {39, {0, 0, 0, 1.5f}},
        {40, {80, 40160, 34, 92}},
        {41, {16, 12, 4, 1}},
        {42, {7, 14142.271f, 35000, 2.1f}},
        {43, {24748.5f, 880, 880, 0}},
        {44, {262144, 262144, 262144, 393216}},
        {45, {0.85f, 0.85f, 0.02f, 0.25f}},
        {46, {6, 0.61086524f, 0.45f, 1}},
        {47, {-0.5859375f, 0.5859375f, -0.4296875f, 0.4296875f}},
        {58, {0.1f, 0.2f, 0.3f, 0.4f}},
        {59, {0.5f, 0, 0, 0}},
        {61, {1, 1.5f, 0, 2}},
    };
    for (size_t i = 0; i < 9; ++i)
        golden[17 + i] = {float(i), float(2 * i), float(3 * i), 0};
    for (size_t i = 0; i < kGroundLookColours; ++i)
        golden[62 + i] = {0.25f, 0.25f, 0.25f, 0};
    for (size_t row = 0; row < kRows; ++row) {
        const Float4 want = golden.count(row) ? golden[row] : Float4{};
        for (size_t column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(rowOf(block, row)[column], want[column]) << "row " << row << " column " << column;
    }
}

TEST(TerrainConstantsTest, EdgeCasesOfTheFill)
{
    struct Case {
        const char* name;
        void (*change)(KnownFrame&);
        size_t row;
        Float4 want;
    };
    const Case cases[] = {
        {"units 0 reads as 0.2 a unit", [](KnownFrame& f) { f.set.units = 0; }, 3, {10, -20, 30, 0.2f}},
        {"and the planet radius with it", [](KnownFrame& f) { f.set.units = 0; }, 16, {31855000, 0, 3.5f, 96}},
        {"no foliage: no canopy and no forest range",
         [](KnownFrame& f) { f.options.terrainFoliage = 0; },
         40,
         {0, 0, 34, 92}},
        {"no foliage: the light's reach is 0",
         [](KnownFrame& f) { f.options.terrainFoliage = 0; },
         11,
         {1.25f, 6, 0.75f, 0}},
        {"a short forest range is the light's reach",
         [](KnownFrame& f) { f.options.forestRange = 2; },
         11,
         {1.25f, 6, 0.75f, 8000}},
        {"the tree cull off",
         [](KnownFrame& f) { f.options.treeCull = false; },
         47,
         {-1000000, 0.5859375f, -0.4296875f, 0.4296875f}},
        {"bare ground off", [](KnownFrame& f) { f.set.bare_ground = false; }, 5, {0, 0.0625f, 3, 0}},
        {"a ground not built", [](KnownFrame& f) { f.ground.built = false; }, 45, {0.85f, 0.85f, 0.5f, 0.25f}},
        {"no cell size", [](KnownFrame& f) { f.set.cell = 0; }, 45, {0.85f, 0.85f, 0.02f, 16}},
        {"the top tree level", [](KnownFrame& f) { f.options.treeTopLevel = 1; }, 43, {24748.5f, 0, 0, 0}},
        {"a long tree reach", [](KnownFrame& f) { f.options.treeReach = 2; }, 43, {49497, 880, 880, 0}},
        {"a near tree's mesh from a height",
         [](KnownFrame& f) { f.options.nearTreeMeshFloor = 64; },
         48,
         {64, 0, 0, 0}},
        {"a small internal scale is held at 0.5",
         [](KnownFrame& f) {
             f.light.internalScale = 0.1f;
             f.options.treeReach = 0;
         },
         43,
         {466.69048f, 311.12698f, 311.12698f, 0}},
        {"a flat projection is held at 1",
         [](KnownFrame& f) {
             f.view.h = 0;
             f.view.centreX = 0;
         },
         47,
         {0, 300, -110, 110}},
        {"twelve plan tones fill three rows",
         [](KnownFrame& f) { f.planTones = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}; },
         60,
         {9, 10, 11, 12}},
        {"no texels", [](KnownFrame& f) { f.ground.texelsAcross = f.ground.texelsDown = 0; }, 9, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnownFrame frame;
        c.change(frame);
        const TerrainConstants block = frame.fill();
        for (size_t column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(rowOf(block, c.row)[column], c.want[column]) << column;
    }
}

TEST(TerrainConstantsTest, TheLookRowsNameTheLooksMaterialsAndColours)
{
    GroundLook look;
    for (size_t i = 0; i < kGroundLookColours; ++i)
        look.colours[i] = {float(i) / 32, 0.5f, 1};
    look.named[1] = true; // rock
    look.tints[1] = {0.2f, 0.3f, 0.4f};
    look.metres[1] = 12;
    look.reliefs[1] = 7;
    look.reliefs[4] = 9; // a crag relief counts only while the crag is named

    TerrainConstants block = KnownFrame().fill(&look);
    for (size_t role = 0; role < kGroundLookRoles; ++role) {
        const Float4 want = role == 1 ? Float4{0.2f, 0.3f, 0.4f, 12} : Float4{};
        EXPECT_EQ(block.tBareMat[role], want) << role;
    }
    for (size_t i = 0; i < kGroundLookColours; ++i)
        EXPECT_EQ(block.tLookColour[i], (Float4{float(i) / 32, 0.5f, 1, 0})) << i;
    EXPECT_EQ(block.tLookMeta, (Float4{0, 0, 0, 0}));

    look.named[4] = true;
    look.tints[4] = {0.6f, 0.6f, 0.7f};
    look.metres[4] = 30;
    lookConstants(&look, block);
    EXPECT_EQ(block.tBareMat[4], (Float4{0.6f, 0.6f, 0.7f, 30}));
    EXPECT_EQ(block.tLookMeta, (Float4{9, 0, 0, 0}));

    lookConstants(nullptr, block);
    EXPECT_EQ(block.tBareMat[1], Float4{});
    EXPECT_EQ(block.tLookColour[18], (Float4{0.25f, 0.25f, 0.25f, 0}));
    EXPECT_EQ(block.tLookMeta, Float4{});
}

} // namespace
} // namespace qv
