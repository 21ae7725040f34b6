// The layer plane with its bloom chain and shaft buffer, sized from the frame's picture.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/sky/bloom_levels.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

TEST(BloomLevelsTest, HalvedDownToTwo)
{
    struct Case {
        uint32_t picture[2];
        std::array<BloomSize, kBloomLevels> levels;
    };
    const Case cases[] = {
        {{640, 480}, {{{320, 240}, {160, 120}, {80, 60}, {40, 30}, {20, 15}, {10, 7}}}},
        {{8, 8}, {{{4, 4}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}}},
        {{9, 3}, {{{4, 4}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bloomLevels({bloomBaseSide(c.picture[0]), bloomBaseSide(c.picture[1])}), c.levels)
            << c.picture[0] << "x" << c.picture[1];
}

using D3D11LayerPlanesTest = D3D11RendererFixture;

TEST_F(D3D11LayerPlanesTest, MadeAtTheBloomBaseAndKeptWhileItStays)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).internalScale = 2;
    D3D11HubProbe::options(impl).msaa = 2;
    // No picture of the frame's own: half the display at the scale.
    ASSERT_TRUE(impl.makeLayerPlanes()) << D3D11HubProbe::layerPlanes(impl).status();
    const D3D11LayerPlanes::Made& planes = D3D11HubProbe::layerPlanes(impl).made();
    EXPECT_EQ(planes.layer->desc().width, 2048u);
    EXPECT_EQ(planes.layer->desc().format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(planes.multisampled->desc().sampleCount, 2u);
    EXPECT_EQ(planes.baseWidth, 320u);
    EXPECT_EQ(planes.bloom[5].width, 10u);
    EXPECT_EQ(planes.bloom[5].texture->desc().format, DXGI_FORMAT_R11G11B10_FLOAT);
    EXPECT_EQ(planes.shafts.height, 240u);
    const gfx::D3d11Texture2D* layer = planes.layer.get();
    ASSERT_TRUE(impl.makeLayerPlanes());
    EXPECT_EQ(planes.layer.get(), layer);

    // A picture of the frame's own sets the base.
    D3D11HubProbe::scene(impl).picturePlan.hasPicture = true;
    D3D11HubProbe::scene(impl).picturePlan.width = 1600;
    D3D11HubProbe::scene(impl).picturePlan.height = 960;
    ASSERT_TRUE(impl.makeLayerPlanes());
    EXPECT_EQ(planes.baseWidth, 800u);
    EXPECT_EQ(planes.bloom[1].height, 240u);

    // A refused level releases everything made.
    D3D11HubProbe::scene(impl).picturePlan.width = 640;
    D3D11HubProbe::device(impl)->script().refuseFormat(DXGI_FORMAT_R11G11B10_FLOAT);
    EXPECT_FALSE(impl.makeLayerPlanes());
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).status(), "the device would not give us a bloom chain");
    EXPECT_FALSE(planes.layer);
    EXPECT_EQ(planes.baseWidth, 0u);
}

// The layer plane's first byte at (x, y), read through a copy the host may map.
uint8_t layerAt(D3D11Renderer::Impl& impl, uint32_t x, uint32_t y)
{
    gfx::D3d11Texture2DDesc desc = D3D11HubProbe::layerPlanes(impl).made().layer->desc();
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, staging)))
        return 0;
    D3D11HubProbe::context(impl)->copyResource(*staging, *D3D11HubProbe::layerPlanes(impl).made().layer);
    if (gfx::failed(D3D11HubProbe::context(impl)->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return 0;
    const uint8_t value = mapped.data[size_t(y) * mapped.rowPitch + x];
    D3D11HubProbe::context(impl)->unmap(*staging, 0);
    return value;
}

TEST_F(D3D11LayerPlanesTest, ClearedOverTheDrawnRectangleOrWhole)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::layerPlanes(impl).clearLayerPlane(D3D11HubProbe::context(impl).get(), D3D11HubProbe::worldRect(impl),
                                                     false);
    EXPECT_STREQ(D3D11HubProbe::layerPlanes(impl).clearText(), "not at all - there is no plane");

    D3D11HubProbe::options(impl).internalScale = 2;
    ASSERT_TRUE(impl.makeLayerPlanes());
    const float lit[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::layerPlanes(impl).made().layerTarget, lit);
    D3D11HubProbe::worldRect(impl) = {0, 0, 320, 240};
    D3D11HubProbe::layerPlanes(impl).clearLayerPlane(D3D11HubProbe::context(impl).get(), D3D11HubProbe::worldRect(impl),
                                                     false);
    EXPECT_STREQ(D3D11HubProbe::layerPlanes(impl).clearText(), "over the rectangle this frame drew into");
    EXPECT_EQ(layerAt(impl, 639, 479), 0);   // inside, at the scale
    EXPECT_EQ(layerAt(impl, 640, 479), 255); // beside it
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).wholeClears(), 0u);

    D3D11HubProbe::worldRect(impl) = {};
    D3D11HubProbe::layerPlanes(impl).clearLayerPlane(D3D11HubProbe::context(impl).get(), D3D11HubProbe::worldRect(impl),
                                                     false);
    EXPECT_STREQ(D3D11HubProbe::layerPlanes(impl).clearText(), "whole, because the plane was not collected last frame");
    EXPECT_EQ(layerAt(impl, 640, 479), 0);
    D3D11HubProbe::layerPlanes(impl).clearLayerPlane(D3D11HubProbe::context(impl).get(), D3D11HubProbe::worldRect(impl),
                                                     true);
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).wholeClears(), 2u);
}

} // namespace
} // namespace qv
