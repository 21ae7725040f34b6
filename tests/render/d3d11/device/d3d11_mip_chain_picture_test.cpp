// The mip chain's pictures, drawn through the Vulkan executor on lavapipe: each level is the
// two-by-two box of the level above, within one step of rounding.
#include "render/d3d11/device/d3d11_mip_chain.h"
#include "render/shaders/shader_log.h"

#include "platform/vulkan_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace qv {
namespace {

using namespace plat::gfx;

class D3D11MipChainPictureTest : public plat::gfx::test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        std::string error;
        ASSERT_TRUE(chain.create(*device, shaders, error)) << error;
    }

    // A texture of the size with every level, each slice's top level filled from the seed.
    Ref<D3d11Texture2D> filledTexture(uint32_t width, uint32_t height, uint32_t slices, uint32_t seed)
    {
        D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                               kBindRenderTarget | kBindShaderResource);
        desc.mipLevels = 0;
        desc.arraySize = slices;
        Ref<D3d11Texture2D> texture;
        EXPECT_EQ(device->createTexture2D(desc, nullptr, texture), Result::Ok);
        const uint32_t levels = texture->desc().mipLevels;
        for (uint32_t slice = 0; slice < slices; ++slice) {
            std::vector<uint8_t> top(width * height * 4);
            for (uint8_t& byte : top) {
                seed = seed * 1103515245u + 12345u;
                byte = uint8_t(seed >> 16);
            }
            context->updateSubresource(*texture, slice * levels, nullptr, top.data(), width * 4, 0);
        }
        return texture;
    }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    D3D11MipChain chain;
};

TEST_F(D3D11MipChainPictureTest, EachLevelIsTheBoxOfTheLevelAbove)
{
    struct Case {
        uint32_t width, height, slices;
    };
    const Case cases[] = {{16, 16, 1}, {32, 8, 2}};
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        const Ref<D3d11Texture2D> texture = filledTexture(c.width, c.height, c.slices, 12345);
        ASSERT_TRUE(texture);
        const uint32_t levels = texture->desc().mipLevels;
        ASSERT_TRUE(chain.build(context.get(), texture.get())) << label;

        for (uint32_t slice = 0; slice < c.slices; ++slice)
            for (uint32_t level = 1; level < levels; ++level) {
                const std::vector<uint8_t> above = readBack(*texture, slice * levels + level - 1);
                const std::vector<uint8_t> got = readBack(*texture, slice * levels + level);
                const uint32_t aboveWidth = D3D11MipChain::levelSide(c.width, level - 1);
                const uint32_t width = D3D11MipChain::levelSide(c.width, level);
                const uint32_t height = D3D11MipChain::levelSide(c.height, level);
                int worst = 0;
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        for (uint32_t channel = 0; channel < 4; ++channel) {
                            const auto at = [&](uint32_t ax, uint32_t ay) {
                                return int(above[(ay * aboveWidth + ax) * 4 + channel]);
                            };
                            const bool wide = aboveWidth > 1;
                            const bool tall = D3D11MipChain::levelSide(c.height, level - 1) > 1;
                            const int sum = at(2 * x, 2 * y) + at(2 * x + wide, 2 * y) + at(2 * x, 2 * y + tall) +
                                            at(2 * x + wide, 2 * y + tall);
                            const double box = sum / 4.0;
                            worst = std::max(worst, int(std::abs(got[(y * width + x) * 4 + channel] - box) + 0.5));
                        }
                EXPECT_LE(worst, 1) << label << " slice " << slice << " level " << level;
            }
    }
}

// Three textures of one shape drawn together hold, level by level, the bytes each holds
// when its chain is drawn alone.
TEST_F(D3D11MipChainPictureTest, ThreeTexturesDrawnTogetherHoldTheirOwnChains)
{
    std::array<Ref<D3d11Texture2D>, 3> together, alone;
    for (uint32_t k = 0; k < 3; ++k) {
        together[k] = filledTexture(32, 16, 2, 100 + k);
        alone[k] = filledTexture(32, 16, 2, 100 + k);
        ASSERT_TRUE(together[k] && alone[k]);
        ASSERT_TRUE(chain.build(context.get(), alone[k].get()));
    }
    ASSERT_TRUE(chain.buildThree(context.get(), {together[0].get(), together[1].get(), together[2].get()}));
    const uint32_t levels = together[0]->desc().mipLevels;
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t sub = 0; sub < 2 * levels; ++sub)
            EXPECT_EQ(readBack(*together[k], sub), readBack(*alone[k], sub))
                << "texture " << k << " subresource " << sub;
    EXPECT_NE(readBack(*together[0], 1), readBack(*together[1], 1)) << "each read from its own level above";
}

} // namespace
} // namespace qv
