// The deferred context: its calls wait for the immediate context to execute its list.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_deferred.h"
#include "platform/gfx/d3d11_device.h"

#include "d3d11_fixture.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

using D3d11DeferredTest = test::D3d11Fixture;

TEST_F(D3d11DeferredTest, AListRunsOnlyWhenExecutedAndKeepsTheStateBound)
{
    D3d11Context& context = *this->context;
    Ref<D3d11DeferredContext> deferred;
    ASSERT_EQ(device->createDeferredContext(deferred), Result::Ok);
    context.setTopology(D3d11Topology::LineList);
    deferred->setTopology(D3d11Topology::TriangleList);
    deferred->draw(3, 0);
    EXPECT_EQ(deferred->pendingCalls(), 2u);
    EXPECT_EQ(context.bound().topology, D3d11Topology::LineList);
    Ref<D3d11CommandList> list;
    ASSERT_EQ(deferred->finishCommandList(list), Result::Ok);
    EXPECT_EQ(deferred->pendingCalls(), 0u);
    context.executeCommandList(*list, true);
    EXPECT_EQ(context.bound().topology, D3d11Topology::LineList);
    context.executeCommandList(*list, false);
    EXPECT_EQ(context.bound().topology, D3d11Topology::Undefined);
}

} // namespace
} // namespace qv::plat::gfx
