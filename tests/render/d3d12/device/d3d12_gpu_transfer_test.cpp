#include "d3d12_gpu_rig.h"

#include "platform/gfx/align_up.h"

namespace qv::test {
namespace {

using D3D12GpuTransferTest = D3D12GpuOnEachDevice;

std::vector<uint32_t> pattern(uint32_t width, uint32_t height, uint32_t seed)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) ^ seed;
    return pixels;
}

// Reads a texture's subresource back through a host buffer, rows packed.
std::vector<uint32_t> readBack(D3D12GpuRig& rig, D3D12Texture& texture, uint32_t subresource, uint32_t width,
                               uint32_t height)
{
    const uint32_t pitch = uint32_t(plat::gfx::alignUp(width * 4, 256));
    std::string error;
    D3D12HostBuffer host = rig.gpu.createReadbackBuffer(uint64_t(pitch) * height, &error);
    EXPECT_TRUE(host.resource) << error;
    if (!host.resource)
        return {};
    rig.gpu.copyTextureToHost(host, texture, pitch, subresource);
    rig.gpu.finish();
    const std::vector<uint8_t> bytes = rig.read(host, size_t(pitch) * height);
    std::vector<uint32_t> out(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * width], &bytes[size_t(y) * pitch], width * 4);
    return out;
}

TEST_P(D3D12GpuTransferTest, PixelsWrittenOnTheHostComeBackThroughFootprintsUnchanged)
{
    D3D12GpuRig rig(GetParam());
    // 37 texels make 148-byte rows, staged and read back at a 256-byte pitch.
    const std::vector<uint32_t> pixels = pattern(37, 19, 0x5A5A);
    D3D12Texture texture;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 37, 19, texture));
    EXPECT_GE(texture.heapIndex, 0) << "a small plain texture is placed";
    EXPECT_EQ(readBack(rig, texture, 0, 37, 19), pixels);
    EXPECT_EQ(rig.gpu.counters().texelBytes, 37u * 19 * 4);

    // A mip chain staged in one go through the texel ring, each level read back.
    D3D12Texture chain = rig.committed(20, 12, 3);
    ASSERT_TRUE(chain.resource);
    std::vector<std::vector<uint32_t>> levels;
    std::vector<const void*> data;
    std::vector<uint32_t> pitches;
    for (uint32_t i = 0; i < 3; ++i) {
        levels.push_back(pattern(20 >> i, 12 >> i, i));
        pitches.push_back((20 >> i) * 4);
    }
    for (const auto& level : levels)
        data.push_back(level.data());
    ASSERT_TRUE(rig.gpu.uploadMips(chain, data.data(), pitches.data(), 3, nullptr));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(readBack(rig, chain, i, 20 >> i, 12 >> i), levels[i]) << "level " << i;
    EXPECT_FALSE(rig.gpu.uploadMips(chain, data.data(), pitches.data(), 4, nullptr)) << "more levels than it has";
}

TEST_P(D3D12GpuTransferTest, BufferBytesGoToTheHostOnlyWithinBothEnds)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture buffer;
    std::string error;
    EXPECT_FALSE(rig.gpu.createGpuBuffer(buffer, 12, 8, false, &error));
    EXPECT_EQ(error, "a buffer's size must be a whole number of its elements");
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 12, 0, true, &error)) << error;
    EXPECT_EQ(buffer.width, 3u);
    const uint32_t values[4] = {0xA1B2C3D4, 0, 0, 0};
    ASSERT_TRUE(rig.gpu.clearUavUint(buffer, values));
    D3D12HostBuffer host = rig.gpu.createReadbackBuffer(16, &error);
    rig.gpu.copyBufferToHost(host, 0, buffer, 4, 9); // one byte past the buffer's end: nothing
    rig.gpu.copyBufferToHost(host, 4, buffer, 4, 8);
    rig.gpu.finish();
    const std::vector<uint8_t> bytes = rig.read(host, 16);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0}));
}

TEST_P(D3D12GpuTransferTest, ConstantBlocksTakeWhole256ByteStepsZeroFilled)
{
    D3D12GpuRig rig(GetParam());
    const std::vector<uint8_t> ones(300, 0xFF);
    struct Case {
        uint32_t size;
        uint32_t minimum;
        uint64_t taken;
    };
    const Case cases[] = {{0, 0, 256}, {300, 0, 512}, {100, 208, 256}};
    uint64_t used = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const D3D12_GPU_VIRTUAL_ADDRESS address = rig.gpu.uploadConstants(ones.data(), c.size, c.minimum);
        const D3D12RingPage& page = rig.gpu.uploadRing().current.back();
        EXPECT_EQ(address, page.resource->GetGPUVirtualAddress() + used);
        EXPECT_EQ(page.used - used, c.taken);
        for (uint64_t i = c.size; i < c.taken && c.size != 0; ++i)
            ASSERT_EQ(page.mapped[used + i], 0) << "byte " << i;
        used = page.used;
    }
}

TEST_P(D3D12GpuTransferTest, RingPagesComeBackOnlyAfterTheFrameThatUsedThem)
{
    D3D12GpuRig rig(GetParam());
    D3D12UploadRing& ring = rig.gpu.uploadRing();
    rig.gpu.openCommandList();
    const D3D12RingSpan a = rig.gpu.stageInRing(ring, 5 << 20, 256, false);
    const D3D12RingSpan b = rig.gpu.stageInRing(ring, 5 << 20, 256, false);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.resource, b.resource) << "two 5 MiB requests take two pages";
    EXPECT_EQ(b.offset, 0u);

    rig.softQueue().holdSignals();
    rig.gpu.submit(true); // mid-frame: the pages stay held for the frame's next list
    EXPECT_EQ(ring.held.size(), 2u);
    rig.gpu.openCommandList();
    rig.gpu.submit(false);
    ASSERT_EQ(ring.retired.size(), 2u);
    EXPECT_EQ(ring.retired.front().first, 2u) << "retired under the frame's next submission";
    const D3D12RingTotal retired = rig.gpu.ringTotals()[0];
    EXPECT_EQ(retired.bytes, 2 * D3D12Gpu::uploadPageBytes) << "the pages waiting on the fence are held still";
    EXPECT_EQ(retired.pages, 2u);
    EXPECT_EQ(retired.mostPages, 2u);
    rig.softQueue().finishHeld(1);
    rig.gpu.retireFinished();
    EXPECT_TRUE(ring.free.empty());
    rig.softQueue().finishHeld();
    rig.gpu.retireFinished();
    EXPECT_EQ(ring.free.size(), 2u);

    // A 9 MiB block has a page of its own, released once its fence passes.
    rig.gpu.uploadConstants(nullptr, 0, 9 << 20);
    ASSERT_EQ(rig.gpu.ownPageRing().current.size(), 1u);
    EXPECT_EQ(rig.gpu.ownPageRing().current[0].capacity, 9437184u);
    EXPECT_EQ(rig.gpu.ringTotals()[2].bytes, 9437184u);
    EXPECT_EQ(rig.gpu.ringTotals()[1].pages, 0u) << "no texels were staged";
    rig.gpu.waitForFence(rig.gpu.submit(false));
    rig.gpu.retireFinished();
    EXPECT_EQ(rig.gpu.ownPageRing().pageCount(), 0u);
}

// The pages one frame's large upload took are let go once whole 30-frame windows have had
// fewer in use at once: such a window's most and one spare stay, and a large upload after
// makes pages again.
TEST_P(D3D12GpuTransferTest, FreePagesPastWhatAWindowOfFramesHadInUseAndASpareAreLetGo)
{
    D3D12GpuRig rig(GetParam());
    D3D12UploadRing& ring = rig.gpu.uploadRing();
    const auto frame = [&rig, &ring](int pieces) {
        rig.gpu.openCommandList();
        for (int i = 0; i < pieces; ++i)
            EXPECT_TRUE(rig.gpu.stageInRing(ring, 5 << 20, 256, false));
        rig.gpu.waitForFence(rig.gpu.submit(false));
        rig.gpu.retireFinished();
    };
    frame(6);
    ASSERT_EQ(ring.pageCount(), 6u) << "each 5 MiB piece takes a page";
    for (int i = 0; i < 29; ++i)
        frame(1);
    EXPECT_EQ(ring.pageCount(), 6u) << "the window of the large upload keeps its pages";
    EXPECT_EQ(ring.letGo, 0u);
    for (int i = 0; i < 60; ++i)
        frame(1);
    EXPECT_EQ(ring.pageCount(), 2u);
    EXPECT_EQ(ring.letGo, 4u);
    frame(3);
    EXPECT_EQ(ring.pageCount(), 3u);
}

TEST_P(D3D12GpuTransferTest, PlacedTexturesTakeTheBlockTheirSizeAsks)
{
    D3D12GpuRig rig(GetParam());
    struct Case {
        uint32_t side;
        uint32_t order;
    };
    for (const Case c : {Case{64, 2}, Case{32, 0}, Case{256, 6}}) {
        SCOPED_TRACE(c.side);
        D3D12TextureDesc desc;
        desc.width = desc.height = c.side;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        D3D12Texture texture;
        ASSERT_TRUE(rig.gpu.createPlacedTexture(desc, texture));
        EXPECT_EQ(texture.heapOrder, c.order);
        EXPECT_NE(texture.shaderViewSlot, 0u);
    }
    EXPECT_EQ(rig.gpu.placedHeaps().heapsMade(), 1u);
    D3D12TextureDesc nine;
    nine.width = 1536;
    nine.height = 1536; // 9 MiB
    nine.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    D3D12Texture large;
    EXPECT_FALSE(rig.gpu.createPlacedTexture(nine, large));
}

TEST_P(D3D12GpuTransferTest, APooledTextureIsHandedOutOnlyForItsSizeAfterItsFence)
{
    D3D12GpuRig rig(GetParam());
    const std::vector<uint32_t> pixels = pattern(16, 16, 1);
    D3D12Texture first;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 16, 16, first));
    ID3D12Resource* firstResource = first.resource.Get();
    rig.gpu.poolTexture(std::move(first));
    D3D12Texture second;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 16, 16, second));
    EXPECT_NE(second.resource.Get(), firstResource) << "the first's fence is not reached in the same list";
    rig.gpu.finish();
    D3D12Texture other;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 16, 8, other));
    EXPECT_EQ(rig.gpu.texturePool().hits(), 0u) << "another size never takes it";
    D3D12Texture third;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 16, 16, third));
    EXPECT_EQ(third.resource.Get(), firstResource);
    EXPECT_EQ(rig.gpu.texturePool().hits(), 1u);
    EXPECT_EQ(rig.gpu.texturePool().misses(), 3u) << "the first, the second before the fence, the other size";
    EXPECT_EQ(rig.gpu.texturePool().bytes(), 0u) << "the one texture held is out again";
    EXPECT_EQ(readBack(rig, third, 0, 16, 16), pixels);
}

TEST_P(D3D12GpuTransferTest, ATextureTooLargeForTheThresholdIsRefused)
{
    D3D12GpuRig rig(GetParam());
    rig.gpu.setRefusalThreshold(1 << 20);
    D3D12TextureDesc desc;
    desc.width = desc.height = 1024;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.renderTarget = true;
    D3D12Texture texture;
    std::string error;
    EXPECT_FALSE(rig.gpu.createCommittedTexture(desc, texture, &error));
    EXPECT_EQ(error, "refused by `renderer info d3d12 refuse` (4 MB)");
    ASSERT_EQ(rig.gpu.refusals().size(), 1u);
    EXPECT_EQ(rig.gpu.refusals().back(),
              "present 0: 1024x1024 format 28, 1 slice(s), 1 sample(s), render target, 4 MB");
    desc.volume = true;
    desc.renderTarget = false;
    desc.slices = 2;
    EXPECT_FALSE(rig.gpu.createCommittedTexture(desc, texture, &error));
    EXPECT_EQ(error, "a volume is one slice of one sample, with no target or depth view");
    EXPECT_EQ(rig.gpu.counters().committedTextures, 2u);
}

INSTANTIATE_TEST_SUITE_P(D3D12GpuTransfer, D3D12GpuTransferTest, ::testing::Bool(), deviceName);

} // namespace
} // namespace qv::test
