#include "render/d3d11/device/immutable_buffer.h"

#include "platform/d3d11_fixture.h"
#include "platform/gfx/d3d11_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using namespace plat::gfx;

class ImmutableBufferTest : public plat::gfx::test::D3d11Fixture {
protected:
    // The buffer's bytes, read through a staging copy.
    std::vector<uint8_t> bytesOf(D3d11Buffer& buffer)
    {
        const D3d11BufferDesc desc{buffer.desc().byteWidth, D3d11Usage::Staging, 0, kCpuRead, 0, 0};
        Ref<D3d11Buffer> staging;
        EXPECT_EQ(device->createBuffer(desc, nullptr, staging), Result::Ok);
        if (!staging)
            return {};
        context->copyResource(*staging, buffer);
        D3d11Mapped mapped;
        EXPECT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
        std::vector<uint8_t> bytes(mapped.data, mapped.data + desc.byteWidth);
        context->unmap(*staging, 0);
        return bytes;
    }
};

TEST_F(ImmutableBufferTest, TheBufferHoldsTheBytesAndNoBytesLeaveNoBuffer)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Ref<D3d11Buffer> buffer;
    ASSERT_TRUE(createImmutableBuffer(*device, bytes.data(), bytes.size(), kBindIndexBuffer, buffer));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->desc().byteWidth, bytes.size());
    EXPECT_EQ(buffer->desc().usage, D3d11Usage::Immutable);
    EXPECT_EQ(buffer->desc().bindFlags, kBindIndexBuffer);
    EXPECT_EQ(bytesOf(*buffer), bytes);

    // A buffer of no bytes is refused, and the one held before is let go.
    EXPECT_FALSE(createImmutableBuffer(*device, bytes.data(), 0, kBindVertexBuffer, buffer));
    EXPECT_FALSE(buffer);
}

} // namespace
} // namespace qv
