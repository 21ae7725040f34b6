#include "render/d3d12/lights/d3d12_restir_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace qv {
namespace {

// Blocks of 16 × 16: a partial block counts whole, along both directions.
TEST(RestirLibraryTest, ReservoirsAreLaidOutInWholeBlocks)
{
    struct Case {
        uint32_t width, height, rowPitch, arrayPitch;
    };
    for (const Case& c : {Case{32, 32, 512, 1024}, {33, 17, 768, 1536}, {1, 1, 256, 256}, {1280, 720, 20480, 921600}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const RtxdiReservoirLayout layout = reservoirLayoutFor(c.width, c.height);
        EXPECT_EQ(layout.blockRowPitch, c.rowPitch);
        EXPECT_EQ(layout.arrayPitch, c.arrayPitch);
    }
}

// The pattern's offsets lie in the unit disc and off the centre, spread over every quarter
// of it; no pair repeats among the first hundred.
TEST(RestirLibraryTest, TheNeighbourOffsetsSpreadOverTheDisc)
{
    const std::vector<int8_t> pattern = neighborOffsetPattern(8192);
    ASSERT_EQ(pattern.size(), 16384u);
    int quarters[4] = {};
    std::set<std::pair<int, int>> first;
    for (size_t k = 0; k < pattern.size(); k += 2) {
        const float x = float(pattern[k]) / 127.0f;
        const float y = float(pattern[k + 1]) / 127.0f;
        const float r = std::sqrt(x * x + y * y);
        ASSERT_LE(r, 1.0f + 1.0f / 127.0f);
        ASSERT_GE(r, 0.09f);
        ++quarters[(x >= 0 ? 1 : 0) + (y >= 0 ? 2 : 0)];
        if (k < 200)
            first.insert({pattern[k], pattern[k + 1]});
    }
    for (const int q : quarters)
        EXPECT_NEAR(q, 2048, 100);
    EXPECT_EQ(first.size(), 100u);
}

// The context the frame's lights make: its layout for the size, the offsets' mask, the
// frame index and the random number it brings, which a write of the parameters keeps.
TEST(RestirLibraryTest, TheContextTakesTheFrameIndexAndKeepsItsRandomNumber)
{
    const RtxdiLibrary library = ownRestirLibrary();
    ASSERT_TRUE(library.makeContext && library.neighborOffsets);
    EXPECT_EQ(library.makeContext(8192, 0, 720), nullptr) << "no render size, no context";
    const std::unique_ptr<RtxdiContext> context = library.makeContext(8192, 640, 480);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->reservoirLayout().arrayPitch, reservoirLayoutFor(640, 480).arrayPitch);
    EXPECT_EQ(context->runtime().neighborOffsetMask, 8191u);
    EXPECT_EQ(context->runtime().activeCheckerboardField, 0u);
    context->setFrameIndex(7);
    EXPECT_EQ(context->runtime().frameIndex, 7u);
    const uint32_t random = context->resampling().uniformRandomNumber;
    EXPECT_EQ(random, frameRandomNumber(7));
    EXPECT_NE(random, frameRandomNumber(8));
    RtxdiResampling asked = context->resampling();
    asked.biasCorrectionMode = 1;
    asked.uniformRandomNumber = 0;
    context->setResampling(asked);
    EXPECT_EQ(context->resampling().biasCorrectionMode, 1u);
    EXPECT_EQ(context->resampling().uniformRandomNumber, random);
    EXPECT_EQ(context->resampling().maxHistoryLength, 20u) << "the defaults stand";
}

} // namespace
} // namespace qv
