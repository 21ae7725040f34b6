// The mip chain's pictures, drawn through the Vulkan executor on lavapipe: each level is the
// two-by-two box of the level above, within one step of rounding.
#include "render/d3d11/device/d3d11_mip_chain.h"
#include "render/shaders/shader_log.h"

#include "platform/vulkan_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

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
        D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(c.width, c.height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                               kBindRenderTarget | kBindShaderResource);
        desc.mipLevels = 0;
        desc.arraySize = c.slices;
        Ref<D3d11Texture2D> texture;
        ASSERT_EQ(device->createTexture2D(desc, nullptr, texture), Result::Ok);
        const uint32_t levels = texture->desc().mipLevels;
        uint32_t seed = 12345;
        for (uint32_t slice = 0; slice < c.slices; ++slice) {
            std::vector<uint8_t> top(c.width * c.height * 4);
            for (uint8_t& byte : top) {
                seed = seed * 1103515245u + 12345u;
                byte = uint8_t(seed >> 16);
            }
            context->updateSubresource(*texture, slice * levels, nullptr, top.data(), c.width * 4, 0);
        }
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

} // namespace
} // namespace qv
