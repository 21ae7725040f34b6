#include "render/pass_prep/float4_buffer.h"

#include "platform/d3d11_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

TEST(Float4BufferTest, ValuesBecomeWholeRecordsOfFour)
{
    using List = std::vector<uint32_t>;
    EXPECT_EQ(float4Records({}), (List{0, 0, 0, 0}));
    EXPECT_EQ(float4Records({1, 2, 3}), (List{1, 2, 3, 0}));
    EXPECT_EQ(float4Records({1, 2, 3, 4, 5}), (List{1, 2, 3, 4}));
    EXPECT_EQ(float4Records({1, 2, 3, 4, 5, 6, 7, 8}), (List{1, 2, 3, 4, 5, 6, 7, 8}));
}

class Float4BufferDeviceTest : public plat::gfx::test::D3d11Fixture {};

TEST_F(Float4BufferDeviceTest, MakesAStructuredBufferAndItsViewOrSaysNo)
{
    using namespace plat::gfx;
    Ref<D3d11Buffer> buffer;
    Ref<D3d11ShaderResourceView> view;
    ASSERT_TRUE(makeStructuredFloat4Buffer(*device, {}, buffer, view));
    EXPECT_EQ(buffer->desc().byteWidth, 16u);
    EXPECT_EQ(buffer->desc().structureStride, 16u);
    EXPECT_EQ(buffer->desc().usage, D3d11Usage::Immutable);
    const uint8_t* bytes = buffer->memory().readable();
    if (bytes) {
        const uint8_t zeros[16] = {};
        EXPECT_EQ(std::memcmp(bytes, zeros, 16), 0);
    }
    ASSERT_TRUE(view);

    // The buffer refused: no buffer, the view kept.
    const Ref<D3d11ShaderResourceView> before = view;
    device->script().refuseCall("createBuffer");
    EXPECT_FALSE(makeStructuredFloat4Buffer(*device, {1, 2, 3, 4}, buffer, view));
    EXPECT_FALSE(buffer);
    EXPECT_EQ(view, before);
    device->script().clear();

    // The view refused: the new buffer, no view.
    device->script().refuseCall("createShaderResourceView");
    EXPECT_FALSE(makeStructuredFloat4Buffer(*device, {1, 2, 3, 4}, buffer, view));
    EXPECT_TRUE(buffer);
    EXPECT_FALSE(view);
}

} // namespace
} // namespace qv
