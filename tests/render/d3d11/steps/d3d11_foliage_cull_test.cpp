// The foliage cull's programs through the executor: the trees a small forest keeps, in the
// bucket their distance gives, by the atomic path and by the stable path (the same trees, in
// an order that does not change from run to run), the candidates' counts, and a bucket that
// fills up.
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/world_fixture.h"
#include "render/pass_prep/float4_buffer.h"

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

class D3D11FoliageCullTest : public D3D11WorldFixture {
protected:
    void SetUp() override
    {
        D3D11WorldFixture::SetUp();
        ASSERT_TRUE(waitForWorldPrograms()) << impl->world.error;
        D3D11World& w = impl->world;
        // A level ground at elevation 5 (world y -5) under a camera at the origin; no forest map, no
        // view test; trees nearer than 20 units in bucket 0, 40 in 1, 80 in 2, 400 at most.
        const std::vector<uint16_t> heights(16, 0);
        ASSERT_TRUE(createGroundTexture(*impl->device, 4, 4, DXGI_FORMAT_R16_UNORM, heights.data(), 8,
                                        w.heights.texture, w.heights.view));
        TerrainConstants& block = impl->scene.terrain->constants;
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
        D3D11World& w = impl->world;
        std::vector<uint32_t> rows;
        for (uint32_t i = 0; i < count; ++i) {
            const float p[4] = {float(i) * 0.01f, float(i), z, 0.25f};
            const uint32_t* words = reinterpret_cast<const uint32_t*>(p);
            rows.insert(rows.end(), words, words + 4);
        }
        const float kind[4] = {0, float(count), 0, 0};
        const uint32_t* kindWords = reinterpret_cast<const uint32_t*>(kind);
        ASSERT_TRUE(makeStructuredFloat4Buffer(*impl->device, rows, w.placements[0].buffer, w.placements[0].view));
        ASSERT_TRUE(makeStructuredFloat4Buffer(*impl->device, std::vector<uint32_t>(kindWords, kindWords + 4),
                                               w.placements[1].buffer, w.placements[1].view));
        impl->scene.terrain->constants.tFoliage2[0] = float(count);
    }

    // Forest cells of kind 1 at these centres, all of level 0.
    void cells(const std::vector<std::array<float, 2>>& centres)
    {
        TerrainStage& stage = *impl->scene.terrain;
        stage.forest.instances.clear();
        for (const auto& c : centres)
            stage.forest.instances.push_back({c[0], c[1], 1, 0.5f});
        stage.forest.levelStart = {};
        stage.forest.levelCount = {};
        stage.forest.levelCount[0] = uint32_t(centres.size());
    }

    // Culls a new counted frame and reads the counts and each bucket's trees back.
    void cull(bool stable)
    {
        impl->options.foliageStable = stable;
        ++impl->frameCounter;
        impl->uploadWorldLists();
        impl->cullFoliageIfStale();
        ASSERT_EQ(impl->world.stableCull, stable);
        const std::vector<uint8_t> words = test::readBackBuffer(*impl->device, *impl->context, *impl->world.counts);
        std::memcpy(counts.data(), words.data(), sizeof counts);
        const std::vector<uint8_t> all = test::readBackBuffer(*impl->device, *impl->context, *impl->world.culled);
        for (uint32_t b = 0; b < 4; ++b) {
            buckets[b].assign(std::min(counts[b], kBucketCap[b]), {});
            for (size_t t = 0; t < buckets[b].size(); ++t)
                std::memcpy(buckets[b][t].data(), all.data() + (forestKindFirstSlot(b) + t) * 64, 64);
        }
        EXPECT_EQ(impl->executor->skipped(), 0u);
        for (const std::string& message : impl->device->messages())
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

TEST_F(D3D11FoliageCullTest, OnlyTheCellsPastTheLastOneThatCanHoldAKeptTreeAreLeftOut)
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
        {"a far cell before a near one (the level not in order)", {{0, 900}, {0, 10}}, 6, 3},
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
    const std::vector<uint8_t> args = test::readBackBuffer(*impl->device, *impl->context, *impl->world.arguments);
    uint32_t instances = 0;
    std::memcpy(&instances, args.data() + 4, 4);
    EXPECT_EQ(instances, 262144u) << "subset 0 draws exactly the bucket's capacity";
}

} // namespace
} // namespace qv
