// The advanced sun's passes drawn through the Vulkan executor on lavapipe: their order, their
// targets and the bloom chain's picture of an even source.
#include "render/atmosphere/atmo_constants.h"
#include "render/d3d11/d3d11_sun_show.h"
#include "render/image/half_float.h"
#include "render/shaders/shader_log.h"

#include "platform/vulkan_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kSide = 16;

class D3D11SunShowTest : public plat::gfx::test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        std::string error;
        ASSERT_TRUE(show.create(*device, shaders, error)) << error;
        const std::vector<uint8_t> zeros(sizeof(AtmoConstants), 0);
        atmosphere = buffer(uint32_t(zeros.size()), kBindConstantBuffer, zeros.data());
    }

    // An even picture of one colour, as a view.
    Ref<D3d11ShaderResourceView> evenPicture(uint32_t rgba)
    {
        D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                               kBindShaderResource);
        const std::vector<uint32_t> texels(kSide * kSide, rgba);
        const D3d11InitialData initial{texels.data(), kSide * 4, 0};
        Ref<D3d11Texture2D> texture;
        EXPECT_EQ(device->createTexture2D(desc, &initial, texture), Result::Ok);
        Ref<D3d11ShaderResourceView> view;
        EXPECT_EQ(device->createShaderResourceView(*texture, nullptr, view), Result::Ok);
        return view;
    }

    // The sun's tint (1, 0.5, 0.25) at power 0.005: (1 + 0.005 x 200) x the sun bloom 0.5 = 1.
    PostConstants sunBlock(bool inView)
    {
        PostConstants block;
        block.disp = {0, 0, float(kSide), float(kSide)};
        block.sun = {0.5f, 0.5f, 0.0f, inView ? 1.0f : 0.0f};
        block.sunCol = {1.0f, 0.5f, 0.25f, 0.005f};
        block.tune = {0.9f, 0.15f, 0.5f, 0.4f};
        block.tune2 = {1.0f, 1.0f, 0.1f, 1.0f};
        block.origin = {0.0f, 0.0f, 1.0f, 0.0f}; // the whole source: a picture of the ledger
        return block;
    }

    // Red, green and blue of a half-float plane's pixel.
    std::array<float, 3> colourAt(D3d11Texture2D& plane, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = readBack(plane);
        uint16_t half[4];
        std::memcpy(half, bytes.data() + (y * plane.desc().width + x) * 8, sizeof half);
        return {halfToFloat(half[0]), halfToFloat(half[1]), halfToFloat(half[2])};
    }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    D3D11SunShow show;
    Ref<D3d11Buffer> atmosphere;
};

TEST_F(D3D11SunShowTest, ThePassesInOrder)
{
    const auto source = evenPicture(0xFFFFFFFF);
    const auto mask = evenPicture(0xFFFFFFFF);
    (void)context->takeRecords();
    ASSERT_TRUE(show.draw(*context, {true, true, true, false}, sunBlock(true), source.get(), mask.get(), kSide, kSide,
                          atmosphere.get()));
    std::vector<std::string> order;
    std::vector<float> widths;
    for (const D3d11Record& record : context->takeRecords()) {
        if (record.args.kind != WorkKind::Draw)
            continue;
        const D3d11Shader* pixel = record.state.stage(ShaderStage::Pixel).shader.get();
        for (const char* entry : {"psShaft", "psBright", "psDown", "psUp"})
            if (pixel == show.program(entry))
                order.push_back(entry);
        widths.push_back(record.state.viewports.at(0).width);
        EXPECT_EQ(record.state.stage(ShaderStage::Pixel).constants[3].get(), atmosphere.get());
    }
    const std::vector<std::string> expected = {"psShaft", "psBright", "psDown", "psDown", "psDown", "psDown",
                                               "psDown",  "psUp",     "psUp",   "psUp",   "psUp",   "psUp"};
    EXPECT_EQ(order, expected);
    // Level 0 is half the source, each level below half the one before (two at the least); the
    // way up draws into levels 4 to 0.
    EXPECT_EQ(widths, (std::vector<float>{8, 8, 4, 2, 2, 2, 2, 2, 2, 2, 4, 8}));
    EXPECT_EQ(show.shaftPasses(), 1u);

    // The block as the last pass read it: the way up from level 1 (4 x 4) into level 0 (8 x 8);
    // the origin's x and y are the passes' own 0.
    D3d11BufferDesc staging{sizeof(PostConstants), D3d11Usage::Staging, 0, kCpuRead, 0, 0};
    Ref<D3d11Buffer> copy;
    ASSERT_EQ(device->createBuffer(staging, nullptr, copy), Result::Ok);
    context->copyResource(*copy, *show.postBlock());
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*copy, 0, D3d11MapKind::Read, mapped), Result::Ok);
    std::array<float, 32> bytes;
    std::memcpy(bytes.data(), mapped.data, sizeof bytes);
    context->unmap(*copy, 0);
    const PostConstants given = sunBlock(true);
    std::array<float, 32> expectedBlock;
    std::memcpy(expectedBlock.data(), &given, sizeof expectedBlock);
    const float texel[4] = {0.25f, 0.25f, 8.0f, 8.0f};
    std::copy(texel, texel + 4, expectedBlock.begin() + 4);
    expectedBlock[28] = expectedBlock[29] = 0.0f;
    EXPECT_EQ(bytes, expectedBlock);
    EXPECT_EQ(D3D11SunShow::levelSide(4, 0), 4u);
    EXPECT_EQ(D3D11SunShow::levelSide(1000, 5), 15u);
}

TEST_F(D3D11SunShowTest, AnEvenSunBloomsByTheChainsSum)
{
    // The sun's pixels everywhere: level 0 holds the tint, every level below the same, and the
    // way up adds 0.6 of each level to the one above: 1 + 0.6 + 0.36 + 0.216 + 0.1296 + 0.07776.
    const auto source = evenPicture(0xFF808080);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, sunBlock(true), source.get(), sunMask.get(), kSide,
                          kSide, atmosphere.get()));
    const float sum = 2.38336f;
    for (uint32_t at : {0u, 3u, 7u}) {
        const std::array<float, 3> c = colourAt(*show.bloom(0), at, at);
        EXPECT_NEAR(c[0], 1.0f * sum, 0.01f) << at;
        EXPECT_NEAR(c[1], 0.5f * sum, 0.005f) << at;
        EXPECT_NEAR(c[2], 0.25f * sum, 0.003f) << at;
    }

    // Outside the layer (mask below 0.25) nothing blooms; without the chain level 0 is cleared.
    const auto outside = evenPicture(0xFF101010);
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, sunBlock(true), source.get(), outside.get(), kSide,
                          kSide, atmosphere.get()));
    EXPECT_EQ(colourAt(*show.bloom(0), 4, 4), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(D3D11SunShowTest, ShaftsStreamOnlyFromASunInView)
{
    const auto source = evenPicture(0xFFFFFFFF);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    ASSERT_TRUE(show.draw(*context, {true, false, true, false}, sunBlock(true), source.get(), sunMask.get(), kSide,
                          kSide, atmosphere.get()));
    const std::array<float, 3> lit = colourAt(*show.shafts(), 1, 1);
    EXPECT_GT(lit[0], 0.0f);
    EXPECT_NEAR(lit[1], lit[0], 1e-3f) << "white sun pixels stream white";
    ASSERT_TRUE(show.draw(*context, {true, false, true, false}, sunBlock(false), source.get(), sunMask.get(), kSide,
                          kSide, atmosphere.get()));
    EXPECT_EQ(colourAt(*show.shafts(), 1, 1), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(D3D11SunShowTest, TheFinalCompositeAddsTheSunsLight)
{
    const auto source = evenPicture(0xFF808080);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                           kBindRenderTarget | kBindShaderResource);
    Ref<D3d11Texture2D> picture;
    ASSERT_EQ(device->createTexture2D(desc, nullptr, picture), Result::Ok);
    Ref<D3d11RenderTargetView> target;
    ASSERT_EQ(device->createRenderTargetView(*picture, nullptr, target), Result::Ok);
    const auto compose = [&](PostConstants block) {
        EXPECT_TRUE(show.composite(*context, *target, kSide, kSide, block, source.get(), sunMask.get(), kSide, kSide,
                                   atmosphere.get()));
        return pixels(*picture);
    };
    PostConstants block = sunBlock(true);
    block.tune2[0] = 0.0f; // no ghosts

    // Nothing to add: the picture as it was, undithered.
    ASSERT_TRUE(show.draw(*context, {}, block, source.get(), sunMask.get(), kSide, kSide, atmosphere.get()));
    for (uint32_t p : compose(block))
        ASSERT_EQ(p, 0xFF808080u);

    // The even bloom screened over grey: base + (1 - base)(1 - exp(-bloom)), within the
    // dither's half level, the half floats' precision and rounding.
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, block, source.get(), sunMask.get(), kSide, kSide,
                          atmosphere.get()));
    const double base = 128.0 / 255.0;
    const double bloom[3] = {2.38336, 2.38336 * 0.5, 2.38336 * 0.25};
    const std::vector<uint32_t> lit = compose(block);
    for (size_t i = 0; i < lit.size(); i += 37)
        for (int c = 0; c < 3; ++c) {
            const double want = (base + (1.0 - base) * (1.0 - std::exp(-bloom[c]))) * 255.0;
            EXPECT_NEAR(double((lit[i] >> (8 * c)) & 0xFF), want, 1.5) << i << " channel " << c;
        }

    // The debug views: the layer mask, then the bloom itself.
    block.dbg[0] = 1.0f;
    EXPECT_EQ(compose(block)[5], 0xFFFFFFFFu);
    block.dbg[0] = 2.0f;
    EXPECT_EQ(compose(block)[5] & 0xFFFFFFu, 152u << 16 | 0xFFu << 8 | 0xFFu)
        << "red and green clip at 1; blue 0.596 reads 152";
}

} // namespace
} // namespace qv
