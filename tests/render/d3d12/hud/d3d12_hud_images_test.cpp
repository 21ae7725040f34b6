#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/hud/d3d12_hud_images.h"

namespace qv::test {
namespace {

// A provider of one image whose pixels and size the test sets, counting its calls.
struct Provider {
    HudImageSource source()
    {
        return [this](const OverlayImage&, std::vector<uint32_t>& out, uint32_t& w, uint32_t& h) {
            ++calls;
            out = pixels;
            w = width;
            h = height;
            return ok;
        };
    }
    std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 8, 0xFF0000FFu);
    uint32_t width = 16;
    uint32_t height = 8;
    bool ok = true;
    int calls = 0;
};

TEST(D3D12HudImagesTest, TheKeyIsTheIdAloneOrTheImagesFields)
{
    OverlayImage a;
    a.pictureId = 7;
    a.source[0] = 64;
    OverlayImage b = a;
    b.source[0] = 128;
    EXPECT_EQ(D3D12HudImages::keyOf(a), D3D12HudImages::keyOf(b));
    a.pictureId = b.pictureId = 0;
    a.source[3] = 480;
    a.colourMode = 8;
    const D3D12HudImages::Key key = D3D12HudImages::keyOf(a);
    EXPECT_EQ(key.colourMode, 8);
    EXPECT_EQ(key.fields[0], 480);
    EXPECT_EQ(key.fields[3], 64);
    EXPECT_NE(key, D3D12HudImages::keyOf(b));
    a.sampling = HudImageRef::pixelArt;
    EXPECT_TRUE(D3D12HudImages::keyOf(a).enlarged);
}

TEST(D3D12HudImagesTest, AnImageIsAskedOncePerGenerationAndUploadedOnlyWhenItChanged)
{
    D3D12GpuRig rig(false);
    D3D12HudImages images(rig.gpu);
    Provider provider;
    OverlayImage image;
    image.sampling = HudImageRef::pixelArt;
    D3D12Texture* texture = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(images.imageTexture(image, provider.source(), 1, texture, w, h));
    EXPECT_EQ(w, 16u) << "the image's own size";
    EXPECT_EQ(h, 8u);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 64u) << "enlarged four times";
    EXPECT_EQ(texture->height, 32u);
    EXPECT_EQ(texture->format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(texture->targetViewSlot, 0u);

    ASSERT_TRUE(images.imageTexture(image, provider.source(), 1, texture, w, h));
    EXPECT_EQ(provider.calls, 1) << "the same generation asks nothing";
    ASSERT_TRUE(images.imageTexture(image, provider.source(), 2, texture, w, h));
    EXPECT_EQ(provider.calls, 2);
    EXPECT_EQ(images.uploads(), 1u) << "unchanged pixels upload nothing";

    provider.pixels[0] = 0xFF00FF00u;
    ID3D12Resource* before = texture->resource.Get();
    ASSERT_TRUE(images.imageTexture(image, provider.source(), 3, texture, w, h));
    EXPECT_EQ(images.uploads(), 2u);
    EXPECT_EQ(texture->resource.Get(), before) << "the same size keeps its texture";

    rig.gpu.submit(false);
    rig.gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(rig.gpu.readPlaneRect(*texture, 0, 0, 64, 32, bytes, pitch));
    EXPECT_EQ(bytes[0], 0x00u);
    EXPECT_EQ(bytes[1], 0xFFu) << "the changed pixel's green, scaled into its corner";
    EXPECT_EQ(bytes[4 * 8], 0xFFu) << "past the enlarged pixel the old red";

    provider.pixels.resize(10);
    EXPECT_FALSE(images.imageTexture(image, provider.source(), 4, texture, w, h))
        << "fewer pixels than the size is no image, and the cached texture is not answered";
    provider.ok = false;
    EXPECT_FALSE(images.imageTexture(image, provider.source(), 5, texture, w, h));
    EXPECT_FALSE(images.imageTexture(image, HudImageSource(), 5, texture, w, h));
}

TEST(D3D12HudImagesTest, AnImageWithAnIdIsRenderedOnceAndARefusedTextureAnswersFalse)
{
    D3D12GpuRig rig(false);
    D3D12HudImages images(rig.gpu);
    Provider provider;
    OverlayImage image;
    image.pictureId = 3;
    D3D12Texture* texture = nullptr;
    uint32_t w = 0, h = 0;
    rig.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(images.imageTexture(image, provider.source(), 1, texture, w, h));
    rig.gpu.setRefusalThreshold(0);
    ASSERT_TRUE(images.imageTexture(image, provider.source(), 1, texture, w, h));
    EXPECT_EQ(texture->width, 16u);
    const int calls = provider.calls;
    ASSERT_TRUE(images.imageTexture(image, provider.source(), 9, texture, w, h));
    EXPECT_EQ(provider.calls, calls) << "an image with an id is never asked again";
    EXPECT_EQ(images.entries().size(), 1u);
}

} // namespace
} // namespace qv::test
