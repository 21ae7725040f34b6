#include "render/d3d11/device/float4_texture.h"

#include "platform/d3d11_fixture.h"
#include "platform/gfx/d3d11_context.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

class Float4TextureTest : public test::D3d11Fixture {
protected:
    // The four texels the view sees, read back through a staging copy.
    std::array<float, 16> texels(D3d11ShaderResourceView& view)
    {
        std::array<float, 16> out{};
        Ref<D3d11Texture2D> staging = texture(4, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3d11Usage::Staging, kCpuRead);
        context->copyResource(*staging, view.resource());
        D3d11Mapped mapped;
        EXPECT_EQ(context->map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
        std::memcpy(out.data(), mapped.data, sizeof out);
        context->unmap(*staging, 0);
        return out;
    }
};

TEST_F(Float4TextureTest, TexelsHoldTheFloatsInOrder)
{
    std::array<float, 16> data{};
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(i) * 0.5f - 2;
    Ref<D3d11ShaderResourceView> view;
    ASSERT_TRUE(makeFloat4Texture(*device, data, view));
    ASSERT_TRUE(view);
    EXPECT_EQ(texels(*view), data);

    // The second call replaces the view; the first texture goes with its view.
    std::array<float, 16> other{};
    other[15] = 7;
    ASSERT_TRUE(makeFloat4Texture(*device, other, view));
    EXPECT_EQ(texels(*view), other);
}

TEST_F(Float4TextureTest, FailuresLeaveTheSlotAsTheySay)
{
    std::array<float, 16> data{};
    Ref<D3d11ShaderResourceView> view;
    ASSERT_TRUE(makeFloat4Texture(*device, data, view));
    const D3d11ShaderResourceView* held = view.get();
    device->script().refuseCallNumber(1); // the texture
    EXPECT_FALSE(makeFloat4Texture(*device, data, view));
    EXPECT_EQ(view.get(), held);
    device->script().clear();
    device->script().refuseCallNumber(2); // the view
    EXPECT_FALSE(makeFloat4Texture(*device, data, view));
    EXPECT_FALSE(view);
}

} // namespace
} // namespace qv
