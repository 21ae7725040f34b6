#include "render/d3d12/model/d3d12_model_shadow_map.h"

#include "render/d3d12/model/d3d12_model_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

// A maker that makes up to `most` slices and records every count it was asked for.
SelfShadowMap::Maker countingMaker(std::vector<uint32_t>& asked, uint32_t most)
{
    return [&asked, most](uint32_t slices, uint32_t, D3D12Texture&, std::string& reason) {
        asked.push_back(slices);
        if (slices <= most)
            return true;
        reason = "out of memory";
        return false;
    };
}

TEST(SelfShadowMapTest, ARefusedFourSliceMapFallsToTheThreeWantedAndIsNotAskedAgain)
{
    SelfShadowMap map;
    std::vector<uint32_t> asked;
    map.ensure(3, 4096, 0, countingMaker(asked, 3));
    EXPECT_EQ(asked, (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(map.slices, 3u);
    EXPECT_TRUE(map.fourRefused);
    EXPECT_EQ(map.refusals, 0u);
    EXPECT_EQ(map.shortNote(3), "");
    EXPECT_EQ(map.shortNote(4), "the device gave the self-shadow 3 of the 4 slices asked for: the models past them go "
                                "without");

    // Four wanted now: four are asked again, refused, and the map of three stays.
    asked.clear();
    map.ensure(4, 4096, 1, countingMaker(asked, 3));
    EXPECT_EQ(asked, (std::vector<uint32_t>{4}));
    EXPECT_EQ(map.slices, 3u);
    EXPECT_EQ(map.refusals, 1u);
    EXPECT_EQ(map.nextAttempt, 301u);
}

TEST(SelfShadowMapTest, ARefusalHoldsTheNextAttemptOffForThreeHundredFrames)
{
    SelfShadowMap map;
    std::vector<uint32_t> asked;
    map.ensure(3, 4096, 10, countingMaker(asked, 0));
    EXPECT_EQ(asked, (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(map.slices, 0u);
    EXPECT_EQ(map.refusal, "out of memory");
    EXPECT_EQ(map.shortNote(3), "the device gave the self-shadow 0 of the 3 slices asked for: the models past them go "
                                "without");
    asked.clear();
    map.ensure(3, 4096, 309, countingMaker(asked, 3));
    EXPECT_TRUE(asked.empty());
    map.ensure(3, 4096, 310, countingMaker(asked, 3));
    EXPECT_EQ(asked, (std::vector<uint32_t>{3}));
    EXPECT_EQ(map.slices, 3u);
    // A map with the slices wanted is kept.
    asked.clear();
    map.ensure(2, 4096, 400, countingMaker(asked, 4));
    EXPECT_TRUE(asked.empty());
}

TEST(SelfShadowMapTest, AnotherSideDropsTheMapAndItsRefusalsAndMakesItAgain)
{
    SelfShadowMap map;
    std::vector<uint32_t> asked;
    map.ensure(4, 4096, 0, countingMaker(asked, 0));
    EXPECT_EQ(map.slices, 0u);
    EXPECT_EQ(map.side, 4096u);
    EXPECT_EQ(map.nextAttempt, 300u);
    // At another side the refusal does not hold the next attempt off, and four are asked.
    asked.clear();
    map.ensure(3, 2048, 1, countingMaker(asked, 4));
    EXPECT_EQ(asked, (std::vector<uint32_t>{4}));
    EXPECT_EQ(map.slices, 4u);
    EXPECT_EQ(map.side, 2048u);
    EXPECT_FALSE(map.fourRefused);
    // The same side again keeps the map.
    asked.clear();
    map.ensure(4, 2048, 2, countingMaker(asked, 4));
    EXPECT_TRUE(asked.empty());
}

TEST(SelfShadowMapTest, FiveRootsGiveTheFirstFourTheirSlicesAndAttachmentsTheirParents)
{
    std::vector<SelfShadowPlacement> placements(7, SelfShadowPlacement{-1, true});
    placements[5].partner = 4; // the fifth root's attachment
    placements[6].partner = 1;
    std::array<int32_t, kShadowPlacements> slots{};
    EXPECT_EQ(selfShadowSlots(placements, slots), 4u);
    EXPECT_EQ((std::vector<int32_t>(slots.begin(), slots.begin() + 7)), (std::vector<int32_t>{0, 1, 2, 3, -1, -1, 1}));
}

} // namespace
} // namespace qv::test
