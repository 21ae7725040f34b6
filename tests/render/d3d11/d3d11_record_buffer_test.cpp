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
    EXPECT_FALSE(impl.ground.ensureRecordBuffer(impl.groundFace(), 0));
    ASSERT_TRUE(impl.ground.ensureRecordBuffer(impl.groundFace(), 10));
    EXPECT_EQ(impl.ground.recordCapacity(), 1024u);
    EXPECT_EQ(impl.ground.recordBuffer()->desc().byteWidth, 1024u * 32);
    const gfx::D3d11Buffer* first = impl.ground.recordBuffer();
    ASSERT_TRUE(impl.ground.ensureRecordBuffer(impl.groundFace(), 1024));
    EXPECT_EQ(impl.ground.recordBuffer(), first);
    ASSERT_TRUE(impl.ground.ensureRecordBuffer(impl.groundFace(), 2000));
    EXPECT_EQ(impl.ground.recordCapacity(), 2500u);

    // A view the device refuses leaves the buffer it had.
    const gfx::D3d11Buffer* held = impl.ground.recordBuffer();
    impl.device->script().refuseCall("createUnorderedAccessView");
    EXPECT_FALSE(impl.ground.ensureRecordBuffer(impl.groundFace(), 4000));
    EXPECT_EQ(impl.ground.recordBuffer(), held);
    EXPECT_EQ(impl.ground.recordCapacity(), 2500u);
    EXPECT_FALSE(impl.ground.ensureRecordBuffer(impl.groundFace(), UINT32_MAX));
}

} // namespace
} // namespace qv
