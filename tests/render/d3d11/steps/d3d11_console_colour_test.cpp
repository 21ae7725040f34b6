// The console's colour over the executor: a dithered draw takes the console's 4 by 4 offsets
// at each pixel before its colour is cut to 15 bits.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/console_rect_batch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using D3D11ConsoleColourTest = D3D11RendererFixture;

// The console's dither offsets by row and column, in 8-bit steps.
constexpr int kOffsets[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};

TEST_F(D3D11ConsoleColourTest, ADitheredDrawTakesTheConsolesOffsetAtEveryPixel)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).internalScale = 1;
    D3D11HubProbe::options(impl).trueColour = false;
    impl.setupTargets();
    // Eight grey squares of 4 by 4 side by side, levels 96 to 103: each level crosses the
    // next multiple of 8 at another offset, so that together they tell every offset apart.
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    for (uint32_t level = 0; level < 8; ++level) {
        const float x = float(level * 4);
        const uint32_t grey = 96 + level;
        ConsoleBatch& square = test::addRectBatch(builder, BatchKind::draw, {x, 0, x + 4, 4}, {0, 0, 1024, 512}, 0, 0,
                                                  0xFF000000u | grey << 16 | grey << 8 | grey);
        square.dither = 1;
    }
    impl.bindConsoleState();
    impl.uploadVertices();
    for (const ConsoleBatch& batch : builder.batches)
        impl.drawBatch(batch);

    const std::vector<uint8_t> bytes = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                            *D3D11HubProbe::planes(impl).made().mirror, 4);
    ASSERT_GE(bytes.size(), size_t(1024 * 4 * 4));
    for (uint32_t level = 0; level < 8; ++level)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t column = level * 4 + x;
                uint32_t pixel = 0;
                std::memcpy(&pixel, bytes.data() + (size_t(y) * 1024 + column) * 4, 4);
                const uint32_t expected = uint32_t((96 + int(level) + kOffsets[y][x]) / 8 * 8);
                EXPECT_EQ(pixel & 0xFF, expected) << "level " << 96 + level << " at " << x << ", " << y;
                EXPECT_EQ(pixel >> 8 & 0xFF, expected) << "level " << 96 + level << " at " << x << ", " << y;
            }
}

// Each draw's dithering is its own: squares side by side, dithered and not in turn at the same
// grey, drawn one after another in one frame, each cut as its own draw asks (a draw taking a
// neighbour's choice shows at the pixels where the offset crosses a multiple of 8).
TEST_F(D3D11ConsoleColourTest, EachDrawTakesItsOwnDitheringInOneFrame)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).internalScale = 1;
    D3D11HubProbe::options(impl).trueColour = false;
    impl.setupTargets();
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    auto levelOf = [](uint32_t square) { return 102 + square / 2; };
    for (uint32_t square = 0; square < 8; ++square) {
        const float x = float(square * 4);
        const uint32_t grey = levelOf(square);
        ConsoleBatch& batch = test::addRectBatch(builder, BatchKind::draw, {x, 0, x + 4, 4}, {0, 0, 1024, 512}, 0, 0,
                                                 0xFF000000u | grey << 16 | grey << 8 | grey);
        batch.dither = square & 1;
    }
    impl.bindConsoleState();
    impl.uploadVertices();
    for (const ConsoleBatch& batch : builder.batches)
        impl.drawBatch(batch);

    const std::vector<uint8_t> bytes = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                            *D3D11HubProbe::planes(impl).made().mirror, 4);
    ASSERT_GE(bytes.size(), size_t(1024 * 4 * 4));
    for (uint32_t square = 0; square < 8; ++square)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, bytes.data() + (size_t(y) * 1024 + square * 4 + x) * 4, 4);
                const int offset = (square & 1) != 0 ? kOffsets[y][x] : 0;
                const uint32_t expected = uint32_t((int(levelOf(square)) + offset) / 8 * 8);
                EXPECT_EQ(pixel & 0xFF, expected) << "square " << square << " at " << x << ", " << y;
            }
}

} // namespace
} // namespace qv
