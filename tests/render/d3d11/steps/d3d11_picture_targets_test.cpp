// The targets of a picture of the frame's own and its two slots on the software device.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11PictureTargetsTest = D3D11RendererFixture;

// The texture's first pixel (its first four bytes, or one for a one-byte format), read
// through a copy the host may map.
uint32_t firstPixel(D3D11Renderer::Impl& impl, gfx::D3d11Texture2D& texture)
{
    gfx::D3d11Texture2DDesc desc = texture.desc();
    desc.usage = gfx::D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, staging)))
        return 0;
    D3D11HubProbe::context(impl)->copyResource(*staging, texture);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(D3D11HubProbe::context(impl)->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, mapped.data, gfx::formatInfo(desc.format).blockBytes == 1 ? 1 : 4);
    D3D11HubProbe::context(impl)->unmap(*staging, 0);
    return pixel;
}

TEST_F(D3D11PictureTargetsTest, MadeAtTheAskedSizeAndKeptWhileItStays)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::string reason;
    EXPECT_FALSE(impl.ensureTarget({0, 480}, &reason));

    ASSERT_TRUE(impl.ensureTarget({640, 480}, &reason)) << reason;
    const gfx::D3d11Texture2DDesc& depth = D3D11HubProbe::pictureTargets(impl).set().depth->desc();
    EXPECT_EQ(depth.width, 640u);
    EXPECT_EQ(depth.format, DXGI_FORMAT_R32G8X24_TYPELESS);
    EXPECT_TRUE(D3D11HubProbe::pictureTargets(impl).set().depthRead);
    EXPECT_FALSE(D3D11HubProbe::pictureTargets(impl).set().colour) << "one sample: drawn straight into the slot";
    gfx::D3d11Texture2D* made = D3D11HubProbe::pictureTargets(impl).set().depth.get();
    ASSERT_TRUE(impl.ensureTarget({640, 480}, &reason));
    EXPECT_EQ(D3D11HubProbe::pictureTargets(impl).set().depth.get(), made);

    ASSERT_TRUE(impl.ensureTargetAt(0, {640, 480}, &reason)) << reason;
    const D3D11PictureTargets::Slot& slot = D3D11HubProbe::pictureTargets(impl).slot(0);
    EXPECT_EQ(slot.colour->desc().format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(slot.layer->desc().format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(slot.depthCopy->desc().format, DXGI_FORMAT_R32_FLOAT);

    // A refused slot says why, and a slot past the two gives that last reason.
    D3D11HubProbe::device(impl)->script().refuseFormat(DXGI_FORMAT_R8_UNORM);
    EXPECT_FALSE(impl.ensureTargetAt(1, {320, 240}, &reason));
    EXPECT_EQ(reason, "the device would not give us a slot for the picture");
    EXPECT_FALSE(D3D11HubProbe::pictureTargets(impl).slot(1).colour) << "none kept";
    D3D11HubProbe::device(impl)->script().clear();
    reason.clear();
    EXPECT_FALSE(impl.ensureTargetAt(2, {640, 480}, &reason));
    EXPECT_EQ(reason, "the device would not give us a slot for the picture");
}

TEST_F(D3D11PictureTargetsTest, CopyingASlotCopiesItsColourAndLayer)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::string reason;
    ASSERT_TRUE(impl.ensureTarget({64, 48}, &reason));
    ASSERT_TRUE(impl.ensureTargetAt(0, {64, 48}, &reason));
    ASSERT_TRUE(impl.ensureTargetAt(1, {32, 24}, &reason));
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float half[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::pictureTargets(impl).slot(0).colourTarget,
                                                        blue);
    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::pictureTargets(impl).slot(0).layerTarget, half);

    // Slot 1 is made again at slot 0's size before the copy.
    ASSERT_TRUE(impl.copyTarget(0, 1, &reason)) << reason;
    const D3D11PictureTargets::Slot& copied = D3D11HubProbe::pictureTargets(impl).slot(1);
    EXPECT_EQ(copied.width, 64u);
    EXPECT_EQ(firstPixel(impl, *copied.colour), 0xFF0000FFu); // B8G8R8A8: blue first
    EXPECT_EQ(firstPixel(impl, *copied.layer), 0x80u);

    // A slot of the same size keeps its depth copy.
    gfx::D3d11Texture2D* depthCopy = copied.depthCopy.get();
    ASSERT_TRUE(impl.copyTarget(0, 1, &reason));
    EXPECT_EQ(D3D11HubProbe::pictureTargets(impl).slot(1).depthCopy.get(), depthCopy);
    EXPECT_FALSE(impl.copyTarget(0, 0, &reason));
    EXPECT_FALSE(impl.copyTarget(0, 2, &reason));
}

} // namespace
} // namespace qv
