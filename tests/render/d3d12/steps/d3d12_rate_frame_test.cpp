// The renderer's variable-rate shading: the frame's decision from its device's facts, and
// the first measurement making the two programs and the rate image on a tier-2 device.
#include "render/d3d12/d3d12_renderer_rig.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class D3D12RateFrameTest : public D3D12RendererRig {};

TEST_F(D3D12RateFrameTest, TheFirstFrameIsNeverShadedAndTheMeasurementMakesTheRates)
{
    gfx::D3d12Config config;
    config.allOptionalFeatures = true;
    auto renderer = make({}, config);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.decideShadingRates(true, true);
    EXPECT_FALSE(impl.rateState.shaded);
    EXPECT_EQ(impl.rateState.reason, "no rates yet for a world this size (they are measured from the frame before)");
    EXPECT_EQ(impl.rateState.tilePixels, 8u);

    D3D12Texture picture;
    const std::vector<uint32_t> grey(64 * 48, 0xFF808080u);
    ASSERT_TRUE(impl.gpu.textureFromPixels(grey.data(), 64, 48, picture));
    impl.measureShadingRates(picture, 1, 4);
    EXPECT_TRUE(impl.shadingRates.note().empty()) << impl.shadingRates.note();
    EXPECT_EQ(impl.rateState.framesMeasured, 1u);
    EXPECT_EQ(impl.shadingRates.rateImage().width, 8u);
    EXPECT_EQ(impl.shadingRates.rateImage().height, 6u);

    impl.decideShadingRates(true, true);
    EXPECT_TRUE(impl.rateState.shaded);
    EXPECT_EQ(impl.shadingRates.groundRates(impl.rateState, 64, 48, 2), &impl.shadingRates.rateImage());
    impl.decideShadingRates(true, false);
    EXPECT_EQ(impl.rateState.reason, "the frame draws no advanced world");
    EXPECT_EQ(impl.rateState.framesShaded, 1u);
    EXPECT_EQ(impl.rateState.framesNot, 2u);
    impl.gpu.finish();
}

} // namespace
} // namespace qv::test
