// The advanced sun's passes drawn through the Vulkan executor on lavapipe: their order, their
// targets and the bloom chain's picture of an even source.
#include "render/d3d11/sun/d3d11_sun_show.h"
#include "render/image/half_float.h"
#include "render/shaders/shader_log.h"
#include "render/sky/bloom_levels.h"
#include "world/atmosphere/atmo_constants.h"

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
        const std::array<BloomSize, kBloomLevels> sizes = bloomLevels({bloomBaseSide(kSide), bloomBaseSide(kSide)});
        for (size_t i = 0; i < kBloomLevels; ++i)
            planes.bloom[i] = plane(sizes[i], bloomTextures[i]);
        planes.shafts = plane(sizes[0], shaftTexture);
    }

    struct PlaneObjects {
        Ref<D3d11Texture2D> texture;
        Ref<D3d11RenderTargetView> target;
        Ref<D3d11ShaderResourceView> view;
    };

    // A half-float plane the passes draw into and read from.
    SunShowPlane plane(BloomSize size, PlaneObjects& made)
    {
        const D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(
            size.width, size.height, DXGI_FORMAT_R16G16B16A16_FLOAT, kBindRenderTarget | kBindShaderResource);
        EXPECT_EQ(device->createTexture2D(desc, nullptr, made.texture), Result::Ok);
        EXPECT_EQ(device->createRenderTargetView(*made.texture, nullptr, made.target), Result::Ok);
        EXPECT_EQ(device->createShaderResourceView(*made.texture, nullptr, made.view), Result::Ok);
        return {made.target.get(), made.view.get(), size.width, size.height};
    }

    // The final composite's picture, drawn into a target of the source's size, the atmosphere's
    // constants those of the sources' block.
    std::vector<uint32_t> composed(const PostConstants& block, const SunShowSources& from,
                                   const AtmoConstants& constants = AtmoConstants{})
    {
        const D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                                     kBindRenderTarget | kBindShaderResource);
        Ref<D3d11Texture2D> shown;
        Ref<D3d11RenderTargetView> target;
        EXPECT_EQ(device->createTexture2D(desc, nullptr, shown), Result::Ok);
        EXPECT_EQ(device->createRenderTargetView(*shown, nullptr, target), Result::Ok);
        EXPECT_TRUE(show.composite(*context, *target, 0, 0, kSide, kSide, block, constants, from, planes));
        return pixels(*shown);
    }

    SunShowSources sources(const Ref<D3d11ShaderResourceView>& source, const Ref<D3d11ShaderResourceView>& mask)
    {
        return {source.get(), mask.get(), kSide, kSide, atmosphere.get()};
    }

    // An even picture of one colour, as a view.
    Ref<D3d11ShaderResourceView> evenPicture(uint32_t rgba)
    {
        return picture(std::vector<uint32_t>(kSide * kSide, rgba));
    }

    Ref<D3d11ShaderResourceView> picture(const std::vector<uint32_t>& texels)
    {
        D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                               kBindShaderResource);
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
    std::array<PlaneObjects, kBloomLevels> bloomTextures;
    PlaneObjects shaftTexture;
    SunShowPlanes planes;
};

TEST_F(D3D11SunShowTest, ThePassesInOrder)
{
    const auto source = evenPicture(0xFFFFFFFF);
    const auto mask = evenPicture(0xFFFFFFFF);
    (void)context->takeRecords();
    ASSERT_TRUE(show.draw(*context, {true, true, true, false}, sunBlock(true), sources(source, mask), planes));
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
}

TEST_F(D3D11SunShowTest, AnEvenSunBloomsByTheChainsSum)
{
    // The sun's pixels everywhere: level 0 holds the tint, every level below the same, and the
    // way up adds 0.6 of each level to the one above: 1 + 0.6 + 0.36 + 0.216 + 0.1296 + 0.07776.
    const auto source = evenPicture(0xFF808080);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, sunBlock(true), sources(source, sunMask), planes));
    const float sum = 2.38336f;
    for (uint32_t at : {0u, 3u, 7u}) {
        const std::array<float, 3> c = colourAt(*bloomTextures[0].texture, at, at);
        EXPECT_NEAR(c[0], 1.0f * sum, 0.01f) << at;
        EXPECT_NEAR(c[1], 0.5f * sum, 0.005f) << at;
        EXPECT_NEAR(c[2], 0.25f * sum, 0.003f) << at;
    }

    // Outside the layer (mask below 0.25) nothing blooms; without the chain level 0 is cleared.
    const auto outside = evenPicture(0xFF101010);
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, sunBlock(true), sources(source, outside), planes));
    EXPECT_EQ(colourAt(*bloomTextures[0].texture, 4, 4), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(D3D11SunShowTest, ShaftsStreamOnlyFromASunInView)
{
    const auto source = evenPicture(0xFFFFFFFF);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    ASSERT_TRUE(show.draw(*context, {true, false, true, false}, sunBlock(true), sources(source, sunMask), planes));
    const std::array<float, 3> lit = colourAt(*shaftTexture.texture, 1, 1);
    EXPECT_GT(lit[0], 0.0f);
    EXPECT_NEAR(lit[1], lit[0], 1e-3f) << "white sun pixels stream white";
    ASSERT_TRUE(show.draw(*context, {true, false, true, false}, sunBlock(false), sources(source, sunMask), planes));
    EXPECT_EQ(colourAt(*shaftTexture.texture, 1, 1), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(D3D11SunShowTest, TheFinalCompositeAddsTheSunsLight)
{
    const auto source = evenPicture(0xFF808080);
    const auto sunMask = evenPicture(0xFFFFFFFF);
    const auto compose = [&](PostConstants block) { return composed(block, sources(source, sunMask)); };
    PostConstants block = sunBlock(true);
    block.tune2[0] = 0.0f; // no ghosts

    // Nothing to add: the picture as it was, undithered.
    ASSERT_TRUE(show.draw(*context, {}, block, sources(source, sunMask), planes));
    for (uint32_t p : compose(block))
        ASSERT_EQ(p, 0xFF808080u);

    // The even bloom screened over grey: base + (1 - base)(1 - exp(-bloom)), within the
    // dither's half level, the half floats' precision and rounding.
    ASSERT_TRUE(show.draw(*context, {true, true, false, false}, block, sources(source, sunMask), planes));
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

TEST_F(D3D11SunShowTest, WithTheAtmospheresTransportTheLayerIsGradedAndTheRestIsTheHud)
{
    // Scene light 128/255 in the layer's left half; the right half lies outside the layer.
    const auto source = evenPicture(0xFF808080);
    std::vector<uint32_t> halves(kSide * kSide, 0xFFFFFFFF);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = kSide / 2; x < kSide; ++x)
            halves[y * kSide + x] = 0xFF101010;
    const auto mask = picture(halves);
    AtmoConstants constants{};
    constants.atmoTransport[3] = 1.0f;
    constants.atmoSun[3] = 1.0f;
    constants.atmoGrade[3] = 1.0f; // light as it is below the shoulder's knee
    constants.atmoMisc[1] = 2.2f;  // the display's gamma
    const Ref<D3d11Buffer> transport = buffer(sizeof constants, kBindConstantBuffer, &constants);
    SunShowSources from = sources(source, mask);
    from.atmosphere = transport.get();

    PostConstants block = sunBlock(true);
    block.tune2[0] = 0.0f; // no ghosts
    ASSERT_TRUE(show.draw(*context, {}, block, from, planes));
    const std::vector<uint32_t> out = composed(block, from, constants);
    // Inside: the display curve of 128/255, 0.502 ^ (1 / 2.2) = 0.731, undithered as nothing
    // was added; outside: the HUD's picture, here the source again.
    const uint8_t graded = uint8_t(std::lround(std::pow(128.0 / 255.0, 1.0 / 2.2) * 255.0));
    for (uint32_t y = 0; y < kSide; y += 5) {
        EXPECT_NEAR(double(out[y * kSide + 2] & 0xFF), graded, 1.0) << y;
        EXPECT_EQ(out[y * kSide + kSide - 3], 0xFF808080u) << y;
    }
}

} // namespace
} // namespace qv
