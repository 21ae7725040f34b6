#include "platform/d3d11_fixture.h"
#include "render/frame/frame_rect_copy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

class FrameRectCopyTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        // A 64 by 32 picture whose texel (x, y) holds x | y << 8.
        picture = texture(64, 32, DXGI_FORMAT_B8G8R8A8_UNORM, kBindShaderResource | kBindRenderTarget);
        std::vector<uint32_t> texels(64 * 32);
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                texels[y * 64 + x] = x | y << 8;
        context->updateSubresource(*picture, 0, nullptr, texels.data(), 64 * 4, 0);
        ASSERT_EQ(device->createRenderTargetView(*picture, nullptr, targetView), Result::Ok);
        D3d11RenderTargetView* targets[] = {targetView.get()};
        context->setRenderTargets(1, targets, nullptr);
        frame.picture = picture.get();
        frame.scale = 2;
        frame.frame = 5;
    }

    // The copy's texels, read back through a staging texture.
    std::vector<uint32_t> readBack(D3d11ShaderResourceView& view)
    {
        auto& copied = static_cast<D3d11Texture2D&>(view.resource());
        const uint32_t width = copied.desc().width, height = copied.desc().height;
        Ref<D3d11Texture2D> staging = texture(width, height, DXGI_FORMAT_B8G8R8A8_UNORM, 0, D3d11Usage::Staging,
                                              kCpuRead);
        context->copyResource(*staging, copied);
        D3d11Mapped mapped;
        EXPECT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
        std::vector<uint32_t> texels(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&texels[size_t(y) * width], mapped.data + size_t(y) * mapped.rowPitch, width * 4);
        context->unmap(*staging, 0);
        return texels;
    }

    Ref<D3d11Texture2D> picture;
    Ref<D3d11RenderTargetView> targetView;
    FrameTarget frame;
    FrameRectCopy copier;
};

TEST_F(FrameRectCopyTest, CopiesTheScaledRectangleAndRebindsTheTargets)
{
    const int32_t rect[4] = {4, 2, 12, 10};
    const Ref<D3d11ShaderResourceView> view = copier.copyFrameRect(*device, *context, frame, rect);
    ASSERT_TRUE(view);
    const std::vector<uint32_t> texels = readBack(*view);
    ASSERT_EQ(texels.size(), 16u * 16u);
    EXPECT_EQ(texels[0], 8u | 4u << 8);
    EXPECT_EQ(texels[15 * 16 + 15], 23u | 19u << 8);
    EXPECT_EQ(context->renderTarget(0), targetView) << "the frame's target is bound again";

    // The same rectangle in the same frame is the same copy; another frame copies again.
    EXPECT_EQ(copier.copyFrameRect(*device, *context, frame, rect), view);
    EXPECT_EQ(copier.copies, 1u);
    frame.frame = 6;
    EXPECT_EQ(copier.copyFrameRect(*device, *context, frame, rect), view) << "the kept texture serves";
    EXPECT_EQ(copier.copies, 2u);
    EXPECT_EQ(copier.textureMakes, 1u);
    const int32_t wider[4] = {0, 0, 16, 8};
    EXPECT_TRUE(copier.copyFrameRect(*device, *context, frame, wider));
    EXPECT_EQ(copier.textureMakes, 2u) << "another size makes a new texture";
}

TEST_F(FrameRectCopyTest, NothingWithoutAFrameOrForAnEmptyRectangle)
{
    const int32_t empty[4] = {10, 0, 10, 8};
    EXPECT_FALSE(copier.copyFrameRect(*device, *context, frame, empty));
    FrameTarget none;
    const int32_t rect[4] = {0, 0, 8, 8};
    EXPECT_FALSE(copier.copyFrameRect(*device, *context, none, rect));
    EXPECT_EQ(copier.copies, 0u);
}

} // namespace
} // namespace qv
