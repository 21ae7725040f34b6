#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/pictures/bgra_texture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace plat::gfx;

TEST(BgraTextureTest, MakesAnImmutableShaderTextureOrNothing)
{
    Ref<DxgiFactory> factory = DxgiFactory::create();
    Ref<DxgiAdapter> adapter;
    ASSERT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
    ASSERT_EQ(adapter->createD3d11Device(device, context), Result::Ok);

    const uint32_t pixels[6] = {0x80112233u, 0, 0xFF445566u, 1, 2, 3};
    const Ref<D3d11ShaderResourceView> view = createBgraTexture(*device, pixels, 3, 2);
    ASSERT_TRUE(view);
    const auto& texture = static_cast<D3d11Texture2D&>(view->resource());
    EXPECT_EQ(texture.desc().width, 3u);
    EXPECT_EQ(texture.desc().height, 2u);
    EXPECT_EQ(texture.desc().format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(texture.desc().usage, D3d11Usage::Immutable);
    EXPECT_EQ(texture.desc().bindFlags, kBindShaderResource);
    EXPECT_EQ(texture.desc().mipLevels, 1u);

    EXPECT_FALSE(createBgraTexture(*device, pixels, 0, 2));
    EXPECT_FALSE(createBgraTexture(*device, nullptr, 3, 2));
}

} // namespace
} // namespace qv
