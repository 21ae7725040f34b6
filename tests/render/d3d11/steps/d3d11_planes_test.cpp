// The planes that mirror video memory at the internal scale, on the software device.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11PlanesTest = D3D11RendererFixture;

TEST_F(D3D11PlanesTest, MadeForTheScaleAndSamplesInForce)
{
    struct Case {
        uint32_t scale, samples;
        uint32_t width;
        uint64_t megabytes;
    };
    for (const Case& c : {Case{1, 1, 1024, 6}, Case{2, 4, 2048, 104}}) {
        SCOPED_TRACE(c.scale);
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).internalScale = c.scale;
        D3D11HubProbe::options(impl).msaa = c.samples;
        std::string reason;
        ASSERT_TRUE(impl.createPlanes(&reason)) << reason;
        const D3D11MirrorPlanes& planes = D3D11HubProbe::planes(impl);
        EXPECT_EQ(planes.made().mirror->desc().width, c.width);
        EXPECT_EQ(planes.made().mirror->desc().height, c.width / 2);
        EXPECT_EQ(bool(planes.made().multisampled), c.samples > 1);
        EXPECT_EQ(planes.made().depth->desc().sampleCount, c.samples);
        EXPECT_EQ(planes.made().depth->desc().format, DXGI_FORMAT_R32G8X24_TYPELESS);
        EXPECT_EQ(D3D11HubProbe::planes(impl).depthFormat(), DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
        EXPECT_TRUE(planes.made().depthReadable);
        EXPECT_TRUE(planes.made().depthReadOnly);
        EXPECT_EQ(planes.depthStatus(), "");
        EXPECT_EQ(planes.made().bytes, c.megabytes * 1024 * 1024);
        EXPECT_TRUE(planes.reseedOwed());

        EXPECT_FALSE(planes.made().resolved);
        ASSERT_TRUE(D3D11HubProbe::planes(impl).makeResolvedPlane(D3D11HubProbe::device(impl).get(),
                                                                  *D3D11HubProbe::context(impl)));
        const gfx::D3d11Texture2D* resolved = planes.made().resolved.get();
        EXPECT_EQ(resolved->desc().format, DXGI_FORMAT_R32_FLOAT);
        EXPECT_TRUE(D3D11HubProbe::planes(impl).makeResolvedPlane(D3D11HubProbe::device(impl).get(),
                                                                  *D3D11HubProbe::context(impl)));
        EXPECT_EQ(planes.made().resolved.get(), resolved);
    }
}

TEST_F(D3D11PlanesTest, RefusedPlanesSayWhy)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    gfx::FailureScript& script = D3D11HubProbe::device(impl)->script();
    std::string reason;

    // No float depth plane: the 24-bit one, and a picture depth of its family.
    script.refuseFormat(DXGI_FORMAT_R32G8X24_TYPELESS);
    ASSERT_TRUE(impl.createPlanes(&reason)) << reason;
    EXPECT_EQ(D3D11HubProbe::planes(impl).depthStatus(),
              "24-bit fallback: the device would not make a float depth plane at this sample count");
    EXPECT_EQ(D3D11HubProbe::planes(impl).depthFormat(), DXGI_FORMAT_D24_UNORM_S8_UINT);
    ASSERT_TRUE(impl.ensureTarget({64, 48}, &reason));
    EXPECT_EQ(D3D11HubProbe::pictureTargets(impl).set().depth->desc().format, DXGI_FORMAT_R24G8_TYPELESS);

    // A depth plane that cannot be read: no resolved plane, asked once.
    script.refuseCall("createShaderResourceView");
    const D3D11MirrorPlanes::DepthRow row = D3D11HubProbe::planes(impl).createDepthPlane(*D3D11HubProbe::device(impl),
                                                                                         64, 32, 1);
    EXPECT_EQ(row.row, 1);
    EXPECT_FALSE(row.readable);
    EXPECT_EQ(row.message, "24-bit fallback: the device would not make a float depth plane at this sample count; "
                           "the device would not let the depth plane be read");

    struct Case {
        const char* name;
        gfx::Format refused;
        const char* reason;
    };
    const Case cases[] = {
        {"no mirror", DXGI_FORMAT_B8G8R8A8_UNORM, "cannot create the VRAM mirror"},
        {"no depth of either kind", DXGI_FORMAT_R24G8_TYPELESS, "cannot create the depth and mask plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        script.refuseFormat(DXGI_FORMAT_R32G8X24_TYPELESS);
        script.refuseFormat(c.refused);
        EXPECT_FALSE(impl.createPlanes(&reason));
        EXPECT_EQ(reason, c.reason);
    }
    script.clear();
    script.refuseSampleCount(4);
    D3D11HubProbe::options(impl).msaa = 4;
    EXPECT_FALSE(impl.createPlanes(&reason));
    EXPECT_EQ(reason, "cannot create the multi-sampled mirror");
}

} // namespace
} // namespace qv
