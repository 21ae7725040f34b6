// The foliage cull's programs through the executor: the trees a small forest keeps, in the
// bucket their distance gives, by the atomic path and by the stable path (the same trees, in
// an order that does not change from run to run), the candidates' counts, a bucket that
// fills up, and the same trees kept when the forest map leaves a cell fewer placements to try.
#include "d3d11_ground_probe.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/world_fixture.h"
#include "render/pass_prep/float4_buffer.h"
#include "world/ground/forest_threads.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using Tree = std::array<float, 16>;

class D3D11FoliageCullTest : public D3D11GroundFixture {
protected:
    void SetUp() override
    {
        D3D11GroundFixture::SetUp();
        ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
        D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
        // A level ground at elevation 5 (world y -5) under a camera at the origin; no forest map, no
        // view test; trees nearer than 20 units in bucket 0, 40 in 1, 80 in 2, 400 at most.
        const std::vector<uint16_t> heights(16, 0);
        ASSERT_TRUE(createGroundTexture(*D3D11HubProbe::device(*impl), 4, 4, DXGI_FORMAT_R16_UNORM, heights.data(), 8,
                                        w.heights.texture, w.heights.view));
        TerrainConstants& block = D3D11HubProbe::scene(*impl).terrain->constants;
        block.tGrid = {8, 4, 4, 1};
        block.tHeight = {5, 0, 4, 4};
        block.tCam = {0, 0, 0, 0};
        block.tFoliage = {80, 400, 34, 10};
        block.tFoliage3 = {400, 20, 20, 1};
        block.tTreeFrustum = {-1000000, 0, 0, 0};
    }

    // Kind 1's placements: `count` of them a hundredth of a unit apart along x, `z` along z
    // from the cell's centre, all with share 0.25.
    void placements(uint32_t count, float z = 0.5f)
    {
        std::vector<std::array<float, 4>> kinds;
        for (uint32_t i = 0; i < count; ++i)
            kinds.push_back({float(i) * 0.01f, float(i), z, 0.25f});
        placements(kinds);
    }

    // Kind 1's placements as given, on the device and in the stage's ground.
    void placements(const std::vector<std::array<float, 4>>& given)
    {
        D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
        const auto count = uint32_t(given.size());
        std::vector<uint32_t> rows;
        for (const std::array<float, 4>& p : given) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(p.data());
            rows.insert(rows.end(), words, words + 4);
        }
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        if (!stage.ground)
            stage.ground = std::make_unique<TerrainGround>();
        stage.ground->placements = given;
        stage.ground->placementKinds = {{0, float(count), 0, 0}};
        const float kind[4] = {0, float(count), 0, 0};
        const uint32_t* kindWords = reinterpret_cast<const uint32_t*>(kind);
        ASSERT_TRUE(makeStructuredFloat4Buffer(*D3D11HubProbe::device(*impl), rows, w.placements[0].buffer,
                                               w.placements[0].view));
        ASSERT_TRUE(makeStructuredFloat4Buffer(*D3D11HubProbe::device(*impl),
                                               std::vector<uint32_t>(kindWords, kindWords + 4), w.placements[1].buffer,
                                               w.placements[1].view));
        D3D11HubProbe::scene(*impl).terrain->constants.tFoliage2[0] = float(count);
    }

    // Forest cells of kind 1 at these centres, the first `nearest` of level 0 and the rest of
    // level 1 (all of level 0 by default), and the cull's threads over them.
    void cells(const std::vector<std::array<float, 2>>& centres, size_t nearest = SIZE_MAX)
    {
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        stage.forest.instances.clear();
        for (const auto& c : centres)
            stage.forest.instances.push_back({c[0], c[1], 1, 0.5f});
        stage.forest.levelStart = {};
        stage.forest.levelCount = {};
        stage.forest.levelCount[0] = uint32_t(std::min(nearest, centres.size()));
        stage.forest.levelStart[1] = stage.forest.levelCount[0];
        stage.forest.levelCount[1] = uint32_t(centres.size()) - stage.forest.levelCount[0];
        listForestThreads(*stage.ground, stage.constants, forestBaseThreads(stage.constants), stage.forest);
    }

    // Culls a new counted frame and reads the counts and each bucket's trees back.
    void cull(bool stable)
    {
        D3D11HubProbe::options(*impl).foliageStable = stable;
        ++D3D11HubProbe::frameCounter(*impl);
        D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
        D3D11HubProbe::ground(*impl).cullFoliageIfStale(impl->groundFace());
        ASSERT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).stableCull, stable);
        const std::vector<uint8_t> words = test::readBackBuffer(
            *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl),
            *test::groundState(D3D11HubProbe::ground(*impl)).cullCounts);
        std::memcpy(counts.data(), words.data(), sizeof counts);
        const std::vector<uint8_t> all = test::readBackBuffer(*D3D11HubProbe::device(*impl),
                                                              *D3D11HubProbe::context(*impl),
                                                              *test::groundState(D3D11HubProbe::ground(*impl)).culled);
        for (uint32_t b = 0; b < 4; ++b) {
            buckets[b].assign(std::min(counts[b], kBucketCap[b]), {});
            for (size_t t = 0; t < buckets[b].size(); ++t)
                std::memcpy(buckets[b][t].data(), all.data() + (treeBucketBase(b) + t) * 64, 64);
        }
        EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
        for (const std::string& message : D3D11HubProbe::device(*impl)->messages())
            ADD_FAILURE() << message;
    }

    std::array<uint32_t, 32> counts{};
    std::array<std::vector<Tree>, 4> buckets;
};

std::set<std::tuple<float, float, float>> feet(const std::vector<Tree>& trees)
{
    std::set<std::tuple<float, float, float>> out;
    for (const Tree& t : trees)
        out.insert({t[0], t[1], t[2]});
    return out;
}

TEST_F(D3D11FoliageCullTest, EachKeptTreeGoesToTheBucketOfItsDistanceByEitherPath)
{
    placements(3);
    // Cells 10, 30, 60 and 200 units out along z, and one beyond the forest's reach.
    cells({{0, 10}, {0, 30}, {0, 60}, {0, 200}, {0, 500}});
    cull(false);
    EXPECT_EQ(counts[12], 12u)
        << "candidates examined: the last cell lies wholly beyond the reach and is not dispatched";
    EXPECT_EQ(counts[13], 12u) << "in range";
    EXPECT_EQ(counts[14], 12u);
    EXPECT_EQ(counts[15], 12u) << "kept";
    for (uint32_t b = 0; b < 4; ++b) {
        ASSERT_EQ(counts[b], 3u) << b;
        EXPECT_EQ(counts[8 + b], 0u);
    }
    const float z[4] = {10.5f, 30.5f, 60.5f, 200.5f};
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(feet(buckets[b]), (std::set<std::tuple<float, float, float>>{{0.0f, -5.0f, z[b]},
                                                                               {0.01f, -5.0f, z[b]},
                                                                               {0.02f, -5.0f, z[b]}}))
            << "bucket " << b;
        for (const Tree& t : buckets[b]) {
            EXPECT_GE(t[4], 6.0f - 1e-4f) << "a tree's height";
            EXPECT_LE(t[4], 11.0f + 1e-4f);
            EXPECT_GT(t[3], 0.0f) << "its crown";
            EXPECT_NEAR(t[10] * t[10] + t[11] * t[11], 1.0f, 1e-4f) << "its turn";
            EXPECT_EQ(t[13], 1.0f) << "its kind";
        }
    }
    const std::array<std::vector<Tree>, 4> atomic = buckets;

    // The stable path keeps the same trees, in the cells' and placements' order, every time.
    cull(true);
    EXPECT_EQ(counts[16], 0u) << "no group's write disagreed with its count";
    EXPECT_EQ(counts[12], 12u) << "the candidates are counted once";
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(feet(buckets[b]), feet(atomic[b])) << b;
        for (size_t t = 0; t < buckets[b].size(); ++t)
            EXPECT_EQ(buckets[b][t][14], float(t)) << "placement order in bucket " << b;
    }
    const std::array<std::vector<Tree>, 4> stable = buckets;
    cull(true);
    EXPECT_EQ(buckets, stable);
}

TEST_F(D3D11FoliageCullTest, OnlyTheCellsWhoseTreesAllLiePastTheReachAreLeftOut)
{
    // The reach is 400 units and a cell 8 across: a cell centred 403 out holds trees 399.5 out.
    placements(3, -3.5f);
    const auto kept = [this] { return counts[0] + counts[1] + counts[2] + counts[3]; };
    struct Case {
        const char* what;
        std::vector<std::array<float, 2>> centres;
        uint32_t examined, kept;
    };
    const Case cases[] = {
        {"a cell whose centre is past the reach but whose trees are not", {{0, 10}, {0, 403}}, 6, 6},
        {"a far cell before a near one (the level not in order)", {{0, 900}, {0, 10}}, 3, 3},
        {"only far cells", {{0, 410}, {0, 900}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cells(c.centres);
        // With nothing dispatched there is no arena to fill by identity.
        for (const bool stable : {false, true}) {
            if (stable && c.examined == 0)
                continue;
            cull(stable);
            EXPECT_EQ(counts[12], c.examined) << "candidates examined";
            EXPECT_EQ(kept(), c.kept);
        }
    }
}

TEST_F(D3D11FoliageCullTest, AFullBucketKeepsItsCapacityAndCountsTheRest)
{
    // 4100 cells of 64 trees each, all within 20 units: 262400 trees for bucket 0.
    placements(64);
    std::vector<std::array<float, 2>> centres(4100, {0, 1});
    cells(centres);
    cull(false);
    EXPECT_EQ(counts[0], 262400u);
    EXPECT_EQ(counts[8], 256u) << "trees lost to the full bucket";
    EXPECT_EQ(buckets[0].size(), 262144u);
    const std::vector<uint8_t> args = test::readBackBuffer(*D3D11HubProbe::device(*impl),
                                                           *D3D11HubProbe::context(*impl),
                                                           *test::groundState(D3D11HubProbe::ground(*impl)).arguments);
    uint32_t instances = 0;
    std::memcpy(&instances, args.data() + 4, 4);
    EXPECT_EQ(instances, 262144u) << "subset 0 draws exactly the bucket's capacity";
}

TEST_F(D3D11FoliageCullTest, CellsTryingOnlyWhatTheForestMapCanKeepKeepTheSameTrees)
{
    // 64 placements over the cell (8 units) with shares spread over 0..1, under an 8 x 8 forest
    // map of two texels a cell whose densities run from none to full, with clearings and water.
    std::vector<std::array<float, 4>> given;
    for (uint32_t k = 0; k < 64; ++k) {
        const float share = float((k * 37u) % 64u) / 64.0f + 0.005f;
        given.push_back({float(k % 8) - 3.5f, float(k), float(k / 8) - 3.5f, share});
    }
    placements(given);
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    std::vector<uint8_t> map(8 * 8 * 4, 0);
    for (uint32_t t = 0; t < 64; ++t) {
        map[t * 4] = uint8_t((t * 53u) % 96u);                    // vegetation
        map[t * 4 + 2] = t % 5 == 0 ? uint8_t(120) : uint8_t(0);  // a clearing
        map[t * 4 + 3] = t % 11 == 0 ? uint8_t(255) : uint8_t(0); // water
    }
    ASSERT_TRUE(createGroundTexture(*D3D11HubProbe::device(*impl), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, map.data(), 32,
                                    w.forestMap.texture, w.forestMap.view));
    stage.ground->forestAcross = stage.ground->forestDown = 8;
    stage.ground->forestMap = map;
    stage.constants.tOrigin = {2, 2, 0, 0}; // a cell's trees over three texels a side
    stage.constants.tFoliageMap = {8, 8, 2, 0.9f};
    stage.constants.tCam = {-8, 0, -8, 0};
    // Sixteen cells from 17 to 51 units out, across three buckets; the far half tries half as
    // many placements.
    std::vector<std::array<float, 2>> centres;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            centres.push_back({float(i) * 8 + 4, float(j) * 8 + 4});
    std::array<std::array<uint32_t, 32>, 2> thinCounts, fullCounts;
    std::array<std::array<std::vector<Tree>, 4>, 2> thin, full;
    cells(centres, 8);
    const size_t threads = stage.forest.threads.size();
    for (const bool stable : {false, true}) {
        cull(stable);
        thinCounts[stable] = counts;
        thin[stable] = buckets;
    }
    // Every placement of each cell, as when this side reads no map; the device reads its own.
    stage.ground->forestMap.clear();
    cells(centres, 8);
    EXPECT_EQ(stage.forest.threads.size(), 8u * 64 + 8u * 32);
    for (const bool stable : {false, true}) {
        cull(stable);
        fullCounts[stable] = counts;
        full[stable] = buckets;
    }
    for (const bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "the stable path" : "the atomic path");
        EXPECT_EQ(thinCounts[stable][12], threads) << "one candidate a thread";
        EXPECT_LT(thinCounts[stable][12] * 2, fullCounts[stable][12]) << "far fewer candidates tried";
        EXPECT_LT(fullCounts[stable][14], fullCounts[stable][13]) << "the map drops trees";
        EXPECT_GT(fullCounts[stable][14], 10u) << "and keeps some";
        for (const uint32_t word : {0, 1, 2, 3, 8, 9, 10, 11, 14, 15, 16})
            EXPECT_EQ(thinCounts[stable][word], fullCounts[stable][word]) << "word " << word;
        for (uint32_t b = 0; b < 4; ++b) {
            std::vector<Tree> a = thin[stable][b], f = full[stable][b];
            if (!stable) { // trees come in any order by this path
                std::sort(a.begin(), a.end());
                std::sort(f.begin(), f.end());
            }
            EXPECT_EQ(a, f) << "bucket " << b;
        }
    }
    EXPECT_GT(thinCounts[0][1], 0u);
    EXPECT_GT(thinCounts[0][2], 0u);
}

} // namespace
} // namespace qv
