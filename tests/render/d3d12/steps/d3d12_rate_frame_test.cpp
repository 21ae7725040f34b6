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
    EXPECT_FALSE(D3D12HubProbe::rateState(impl).shaded);
    EXPECT_EQ(D3D12HubProbe::rateState(impl).reason,
              "no rates yet for a world this size (they are measured from the frame before)");
    EXPECT_EQ(D3D12HubProbe::rateState(impl).tilePixels, 8u);

    D3D12Texture picture;
    const std::vector<uint32_t> grey(64 * 48, 0xFF808080u);
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).textureFromPixels(grey.data(), 64, 48, picture));
    impl.measureShadingRates(picture, 1, 4);
    EXPECT_TRUE(D3D12HubProbe::shadingRates(impl).note().empty()) << D3D12HubProbe::shadingRates(impl).note();
    EXPECT_EQ(D3D12HubProbe::rateState(impl).framesMeasured, 1u);
    EXPECT_EQ(D3D12HubProbe::shadingRates(impl).rateImage().width, 8u);
    EXPECT_EQ(D3D12HubProbe::shadingRates(impl).rateImage().height, 6u);

    impl.decideShadingRates(true, true);
    EXPECT_TRUE(D3D12HubProbe::rateState(impl).shaded);
    EXPECT_EQ(D3D12HubProbe::shadingRates(impl).groundRates(D3D12HubProbe::rateState(impl), 64, 48, 2),
              &D3D12HubProbe::shadingRates(impl).rateImage());
    impl.decideShadingRates(true, false);
    EXPECT_EQ(D3D12HubProbe::rateState(impl).reason, "the frame draws no advanced world");
    EXPECT_EQ(D3D12HubProbe::rateState(impl).framesShaded, 1u);
    EXPECT_EQ(D3D12HubProbe::rateState(impl).framesNot, 2u);
    D3D12HubProbe::gpu(impl).finish();
}

} // namespace
} // namespace qv::test
