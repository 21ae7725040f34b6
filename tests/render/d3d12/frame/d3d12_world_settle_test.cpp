// The frames the world asks the host to settle in, and the share of the picture its view
// covers.
#include "render/d3d12/frame/d3d12_world_settle.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12WorldSettleTest, FiveFramesOnlyForTheAdvancedWorldDrawnOverHalfThePictureWithItsRaysReady)
{
    struct Case {
        bool advanced, drawn;
        float weight;
        bool raysReady;
        int32_t frames;
    };
    const Case cases[] = {
        {true, true, 1.0f, true, 5},    {true, true, 0.51f, true, 5}, {true, true, 0.5f, true, 0},
        {false, true, 1.0f, true, 0},   {true, false, 1.0f, true, 0}, {true, true, 1.0f, false, 0},
        {false, false, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        D3D12WorldSettle settle;
        settle.advanced = c.advanced;
        settle.drawn = c.drawn;
        settle.weight = c.weight;
        settle.raysReady = c.raysReady;
        EXPECT_EQ(settle.frames(), c.frames) << c.advanced << " " << c.drawn << " " << c.weight << " " << c.raysReady;
    }
}

TEST(D3D12WorldSettleTest, TheWorldWeighsTheShareOfTheDisplayItsViewCovers)
{
    struct Case {
        LedgerRect view, displayed;
        float weight;
    };
    const Case cases[] = {
        {{0, 0, 320, 240}, {0, 0, 320, 240}, 1.0f},      // the whole display
        {{0, 0, 160, 240}, {0, 0, 320, 240}, 0.5f},      // its left half
        {{-50, -50, 1024, 512}, {0, 0, 320, 240}, 1.0f}, // a view past the display counts its inside
        {{0, 240, 320, 480}, {0, 0, 320, 240}, 0.0f},    // the other half of video memory
        {{0, 0, 320, 240}, {0, 0, 0, 240}, 0.0f},        // no display
        {{10, 10, 10, 50}, {0, 0, 320, 240}, 0.0f},      // an empty view
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(worldWeight(c.view, c.displayed), c.weight)
            << c.view.x0 << "," << c.view.y0 << " " << c.view.x1 << "," << c.view.y1;
}

} // namespace
} // namespace qv::test
