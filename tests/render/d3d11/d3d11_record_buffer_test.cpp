// The world passes' record buffer on the software device.
#include "render/d3d11/d3d11_hub_probe.h"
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
    EXPECT_FALSE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), 0));
    ASSERT_TRUE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), 10));
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordCapacity(), 1024u);
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordBuffer()->desc().byteWidth, 1024u * 32);
    const gfx::D3d11Buffer* first = D3D11HubProbe::ground(impl).recordBuffer();
    ASSERT_TRUE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), 1024));
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordBuffer(), first);
    ASSERT_TRUE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), 2000));
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordCapacity(), 2500u);

    // A view the device refuses leaves the buffer it had.
    const gfx::D3d11Buffer* held = D3D11HubProbe::ground(impl).recordBuffer();
    D3D11HubProbe::device(impl)->script().refuseCall("createUnorderedAccessView");
    EXPECT_FALSE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), 4000));
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordBuffer(), held);
    EXPECT_EQ(D3D11HubProbe::ground(impl).recordCapacity(), 2500u);
    EXPECT_FALSE(D3D11HubProbe::ground(impl).ensureRecordBuffer(impl.groundFace(), UINT32_MAX));
}

} // namespace
} // namespace qv
