#include "render/d3d12/device/d3d12_index_list.h"

#include "d3d12_gpu_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12IndexListTest, IndicesArePaddedToWholeWordsAndCountedAsGiven)
{
    D3D12GpuRig rig(false);
    struct Case {
        size_t indices;
        uint64_t bytes;
    };
    for (const Case& c : {Case{36, 72}, Case{138, 276}, Case{60, 120}, Case{5, 12}}) {
        std::vector<uint16_t> indices(c.indices);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint16_t(i * 3 + 1);
        D3D12Texture buffer;
        std::string error;
        uint32_t count = 0;
        ASSERT_TRUE(uploadIndexList(rig.gpu, error, buffer, indices, count)) << error;
        EXPECT_EQ(count, c.indices) << "an odd count stays odd";
        EXPECT_EQ(buffer.byteSize, c.bytes);
        EXPECT_EQ(buffer.layout, D3D12_BARRIER_LAYOUT_UNDEFINED);
        EXPECT_EQ(buffer.access, d3d12_state::vertexIndexInput.access);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readBuffer(rig.gpu, buffer, 0, buffer.byteSize, bytes, error)) << error;
        std::vector<uint8_t> expected(c.bytes, 0);
        std::memcpy(expected.data(), indices.data(), indices.size() * 2);
        EXPECT_EQ(bytes, expected) << "zero past the last index";
    }
}

TEST(D3D12IndexListTest, AWriteOutsideTheBufferRecordsNothing)
{
    D3D12GpuRig rig(false);
    D3D12Texture buffer;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 64, 0, false, &error)) << error;
    const std::vector<uint8_t> bytes(64, 7);
    EXPECT_FALSE(rig.gpu.updateBuffer(buffer, 0, bytes.data(), 0)) << "no bytes";
    EXPECT_FALSE(rig.gpu.updateBuffer(buffer, 1, bytes.data(), 64)) << "one byte past the end";
    EXPECT_FALSE(rig.gpu.listOpen()) << "nothing recorded";
    EXPECT_EQ(rig.gpu.counters().bufferBytes, 0u);
    EXPECT_TRUE(rig.gpu.updateBuffer(buffer, 16, bytes.data(), 48));
    EXPECT_EQ(rig.gpu.counters().bufferBytes, 48u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(readBuffer(rig.gpu, buffer, 0, 64, back, error)) << error;
    EXPECT_EQ(back[15], 0);
    EXPECT_EQ(back[16], 7);
}

} // namespace
} // namespace qv::test
