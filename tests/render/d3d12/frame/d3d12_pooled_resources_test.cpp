#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_staged.h"
#include "render/d3d12/frame/d3d12_exposure_meter.h"

#include <cstring>

namespace qv::test {
namespace {

TEST(D3D12PooledResourcesTest, PlainTexturesArePooledUpTo128MiBAndTargetsAreReleased)
{
    D3D12GpuRig rig(false);
    for (int i = 0; i < 3; ++i) {
        D3D12Texture big = rig.committed(4096, 4096);
        rig.gpu.poolTexture(std::move(big));
    }
    EXPECT_EQ(rig.gpu.texturePool().bytes(), uint64_t(128) << 20)
        << "a 64 MiB texture is pooled only while the pool holds at most 64 MiB";

    D3D12GpuRig other(false);
    const size_t deferred = other.gpu.deferredCount();
    D3D12Texture target = other.committed(16, 16, 1, true);
    other.gpu.poolTexture(std::move(target));
    EXPECT_EQ(other.gpu.texturePool().bytes(), 0u) << "a render target given back is released";
    EXPECT_EQ(other.gpu.deferredCount(), deferred + 1);
    other.gpu.poolTexture(other.committed(16, 16));
    EXPECT_EQ(other.gpu.texturePool().bytes(), 16u * 16 * 4);
}

TEST(D3D12PooledResourcesTest, AStagedTextureAndBufferAreCommittedAndTheirStagingGoesToTheFence)
{
    D3D12GpuRig rig(false);
    D3D12Texture texture = rig.committed(4, 2);
    D3D12Staged staged;
    std::string error;
    staged.staging = rig.gpu.createStagingBuffer(512, &error);
    ASSERT_TRUE(staged.staging.resource) << error;
    ASSERT_NE(staged.staging.mapped, nullptr);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t texel = 0xFF000000u | (row << 8) | x;
            std::memcpy(staged.staging.mapped + row * 256 + x * 4, &texel, 4);
        }
    staged.footprints.push_back({0, 4, 2, 256, 0});
    const size_t deferred = rig.gpu.deferredCount();
    rig.gpu.commitStagedTexture(texture, staged);
    EXPECT_FALSE(staged.staging.resource);
    EXPECT_EQ(staged.staging.mapped, nullptr);
    EXPECT_EQ(staged.staging.size, 0u);
    EXPECT_EQ(rig.gpu.deferredCount(), deferred + 1);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(rig.gpu.readPlaneRect(texture, 0, 0, 4, 2, bytes, pitch));
    EXPECT_EQ(bytes[pitch + 3 * 4], 3u);
    EXPECT_EQ(bytes[pitch + 3 * 4 + 1], 1u);

    D3D12Texture buffer;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 64, 0, false, &error)) << error;
    D3D12Staged words;
    words.staging = rig.gpu.createStagingBuffer(64, &error);
    ASSERT_TRUE(words.staging.resource) << error;
    std::memset(words.staging.mapped, 0x5A, 64);
    words.byteSize = 64;
    rig.gpu.commitStagedBuffer(buffer, words);
    EXPECT_FALSE(words.staging.resource);
    D3D12HostBuffer host = rig.gpu.createReadbackBuffer(64, &error);
    rig.gpu.openCommandList();
    rig.gpu.copyBufferToHost(host, 0, buffer, 0, 64);
    rig.gpu.submit(false);
    rig.gpu.finish();
    EXPECT_EQ(rig.read(host, 64), std::vector<uint8_t>(64, 0x5A));
}

TEST(D3D12PooledResourcesTest, TheExposureMeterIsAskedForOnceAndARefusalIsKept)
{
    D3D12GpuRig rig(false);
    D3D12ExposureMeter meter;
    ASSERT_TRUE(meter.ensureExposureMeter(rig.gpu));
    EXPECT_EQ(meter.target.format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(meter.footprint.Footprint.RowPitch, 64u * 16);
    EXPECT_EQ(meter.totalBytes, 64u * 16 * 32);
    for (const D3D12HostBuffer& buffer : meter.readbacks)
        EXPECT_TRUE(buffer.resource);

    D3D12GpuRig refusing(false);
    D3D12ExposureMeter refused;
    refusing.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(refused.ensureExposureMeter(refusing.gpu));
    refusing.gpu.setRefusalThreshold(0);
    EXPECT_FALSE(refused.ensureExposureMeter(refusing.gpu)) << "the meter is not tried again";
}

} // namespace
} // namespace qv::test
