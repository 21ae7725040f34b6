// The world passes' record buffer on the software device.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11RecordBufferTest = D3D11RendererFixture;

TEST_F(D3D11RecordBufferTest, GrownAQuarterAheadAndKeptOnRefusal)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_FALSE(impl.ensureRecordBuffer(0));
    ASSERT_TRUE(impl.ensureRecordBuffer(10));
    EXPECT_EQ(impl.recordCapacity, 1024u);
    EXPECT_EQ(impl.recordBuffer->desc().byteWidth, 1024u * 32);
    const gfx::D3d11Buffer* first = impl.recordBuffer.get();
    ASSERT_TRUE(impl.ensureRecordBuffer(1024));
    EXPECT_EQ(impl.recordBuffer.get(), first);
    ASSERT_TRUE(impl.ensureRecordBuffer(2000));
    EXPECT_EQ(impl.recordCapacity, 2500u);

    // A view the device refuses leaves the buffer it had.
    const gfx::D3d11Buffer* held = impl.recordBuffer.get();
    impl.device->script().refuseCall("createUnorderedAccessView");
    EXPECT_FALSE(impl.ensureRecordBuffer(4000));
    EXPECT_EQ(impl.recordBuffer.get(), held);
    EXPECT_EQ(impl.recordCapacity, 2500u);
    EXPECT_FALSE(impl.ensureRecordBuffer(UINT32_MAX));
}

} // namespace
} // namespace qv
