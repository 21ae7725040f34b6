#include "d3d12_gpu_rig.h"

namespace qv::test {
namespace {

TEST(D3D12GpuViewsTest, APlaneRectangleIsReadBackAtAWholePitch)
{
    D3D12GpuRig rig(false);
    std::vector<uint32_t> pixels(16 * 8);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(0x01000000 * i + 0x10203);
    D3D12Texture plane;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 16, 8, plane));

    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(rig.gpu.readPlaneRect(plane, 5, 3, 1, 1, bytes, pitch));
    EXPECT_EQ(pitch, 256u);
    ASSERT_EQ(bytes.size(), 256u);
    uint32_t texel = 0;
    std::memcpy(&texel, bytes.data(), 4);
    EXPECT_EQ(texel, pixels[3 * 16 + 5]);

    // Two rows of 14 texels, each at its 256-byte pitch, from x = 2.
    ASSERT_TRUE(rig.gpu.readPlaneRect(plane, 2, 6, 14, 2, bytes, pitch));
    EXPECT_EQ(pitch, 256u);
    ASSERT_EQ(bytes.size(), 512u);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t x = 0; x < 14; ++x) {
            std::memcpy(&texel, &bytes[row * pitch + x * 4], 4);
            EXPECT_EQ(texel, pixels[(6 + row) * 16 + 2 + x]) << row << ", " << x;
        }
    EXPECT_FALSE(rig.gpu.listOpen()) << "the copy was submitted and waited for";
    EXPECT_FALSE(rig.gpu.readPlaneRect(plane, 0, 0, 0, 1, bytes, pitch)) << "an empty rectangle";
}

TEST(D3D12GpuViewsTest, BackBuffersTakeRenderTargetViewNumbersUpTo1024)
{
    D3D12GpuRig rig(false);
    const auto buffer = [&] {
        const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                         D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        D3D12_RESOURCE_DESC desc{};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = 8;
        desc.Height = 4;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
        D3D12Held<ID3D12Resource> resource;
        EXPECT_EQ(rig.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COMMON,
                                                      nullptr, IID_PPV_ARGS(&resource)),
                  S_OK);
        return resource;
    };
    std::vector<D3D12Texture> buffers(1024);
    for (size_t i = 0; i < buffers.size(); ++i) {
        ASSERT_TRUE(rig.gpu.wrapBackBuffer(buffer(), buffers[i])) << i;
        EXPECT_EQ(buffers[i].targetViewSlot, i + 1);
    }
    EXPECT_EQ(buffers[7].width, 8u);
    EXPECT_EQ(buffers[7].height, 4u);
    EXPECT_EQ(buffers[7].format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(buffers[7].layout, D3D12_BARRIER_LAYOUT_COMMON);

    D3D12Texture extra;
    EXPECT_FALSE(rig.gpu.wrapBackBuffer(buffer(), extra));
    EXPECT_EQ(extra.targetViewSlot, 0u);
    // A freed number goes out again before any new one: the last freed first.
    buffers[100].reset();
    buffers[9].reset();
    ASSERT_TRUE(rig.gpu.wrapBackBuffer(buffer(), extra));
    EXPECT_EQ(extra.targetViewSlot, 10u);
    // Wrapping again gives the old number back first.
    ASSERT_TRUE(rig.gpu.wrapBackBuffer(buffer(), extra));
    EXPECT_EQ(extra.targetViewSlot, 10u);
}

TEST(D3D12GpuViewsTest, BiasedSamplersAreMadeOncePerPair)
{
    D3D12GpuRig rig(false);
    const uint32_t plain = rig.gpu.defaultSampler();
    const uint32_t sharper = rig.gpu.biasedSampler(plain, -0.5f);
    EXPECT_NE(sharper, plain);
    EXPECT_EQ(rig.gpu.samplerDesc(sharper)->MipLODBias, -0.5f);
    EXPECT_EQ(rig.gpu.biasedSampler(plain, -0.5f), sharper);
    EXPECT_EQ(rig.gpu.biasedSampler(plain, 0.0f), plain);
    EXPECT_EQ(rig.gpu.biasedSampler(0, 1.0f), 0u);
    EXPECT_EQ(rig.gpu.biasedSampler(999, 1.0f), 999u) << "no sampler of the layer";
    EXPECT_EQ(rig.gpu.samplerDesc(rig.gpu.biasedSampler(plain, -20.0f))->MipLODBias, -16.0f);
    EXPECT_FLOAT_EQ(rig.gpu.samplerDesc(rig.gpu.biasedSampler(sharper, 17.0f))->MipLODBias, 15.99f);
}

} // namespace
} // namespace qv::test
