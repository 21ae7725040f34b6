// The sprite-profile textures: one per profile address and form, made once, handed out as
// stable handles, and bound by a batch that names them.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/pictures/glow_profile.h"
#include "render/pictures/sprite_profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11ProfileTexturesTest = D3D11RendererFixture;

TEST_F(D3D11ProfileTexturesTest, HandlesAreStablePerProfileAndFormAndBoundByTheBatch)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    SpriteProfile first = test::glow(2);
    const SpriteProfile second = test::glow(0);
    // Ring j lies at j / (47 x the scale) = j / 2 texels from the centre: between the two
    // outlines' mean radii (1 and 2 texels) from ring 2 to ring 4.
    first.radiusScale = 2.0f / 47.0f;

    const int plain = impl.textureHandle(&first, 0);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(impl.textureHandle(&first, 0), plain) << "asked twice";
    const int premultiplied = impl.textureHandle(&first, 1);
    EXPECT_EQ(premultiplied, 2) << "the other form is another texture";
    EXPECT_EQ(impl.textureHandle(&second, 1), 3);
    EXPECT_EQ(impl.textureHandle(nullptr, 0), 0);

    // The plain form with outlines: 48 x 65 floats, read back as the shader reads them.
    gfx::D3d11ShaderResourceView* view = D3D11HubProbe::profileTextures(impl).texture(uint64_t(plain));
    ASSERT_NE(view, nullptr);
    const auto textureOf = [](gfx::D3d11ShaderResourceView* of) {
        return static_cast<gfx::D3d11Texture2D*>(&of->resource());
    };
    gfx::D3d11Texture2D* texture = textureOf(view);
    EXPECT_EQ(texture->desc().width, 48u);
    EXPECT_EQ(texture->desc().height, 65u);
    const std::vector<uint8_t> bytes = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                            *texture, 16);
    const auto texelAt = [](const std::vector<uint8_t>& from, size_t row, size_t entry) {
        std::array<float, 4> texel{};
        std::memcpy(texel.data(), from.data() + (row * 48 + entry) * 16, sizeof texel);
        return texel;
    };
    EXPECT_EQ(texelAt(bytes, 0, 24), (std::array<float, 4>{1.0f, 0.5f, 0.25f, 0.5f})) << "the plain ring's colour";
    // Direction 32 (row 33): the first outline's radius there to ring 2, the second's from
    // ring 4, half of each at ring 3.
    for (const auto& [entry, radius] :
         {std::pair<size_t, float>{0, 1.5f}, {2, 1.5f}, {3, 2.0f}, {4, 2.5f}, {47, 2.5f}}) {
        const std::array<float, 4> texel = texelAt(bytes, 33, entry);
        EXPECT_NEAR(texel[0], radius, 1e-5f) << "ring " << entry;
        EXPECT_EQ(texel[3], 1.0f);
    }
    gfx::D3d11Texture2D* scaled = textureOf(D3D11HubProbe::profileTextures(impl).texture(uint64_t(premultiplied)));
    EXPECT_EQ(scaled->desc().height, 1u) << "the premultiplied form has no outline rows";
    const std::vector<uint8_t> scaledBytes = test::readBackLevel0(*D3D11HubProbe::device(impl),
                                                                  *D3D11HubProbe::context(impl), *scaled, 16);
    EXPECT_EQ(texelAt(scaledBytes, 0, 24), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.5f}))
        << "the colour weighted by the coverage";
    EXPECT_EQ(D3D11HubProbe::profileTextures(impl).texture(0), nullptr);
    EXPECT_EQ(D3D11HubProbe::profileTextures(impl).texture(9), nullptr);

    // A batch naming both handles draws with them at t2 and t3.
    impl.setupTargets();
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    batch.textureHandle = uint64_t(plain);
    batch.secondHandle = uint64_t(premultiplied);
    builder.addRect(10, 10, 50, 40, 0, 0, 0, 0, 0xFF00FF00u);
    builder.closeBatch();
    impl.bindConsoleState();
    impl.uploadVertices();
    D3D11HubProbe::context(impl)->takeRecords();
    impl.drawBatch(builder.batches.back());
    bool drawn = false;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords()) {
        if (record.args.kind != gfx::WorkKind::Draw)
            continue;
        drawn = true;
        EXPECT_EQ(record.state.stage(gfx::ShaderStage::Pixel).resources[2].get(), view);
        EXPECT_EQ(record.state.stage(gfx::ShaderStage::Pixel).resources[3].get(),
                  D3D11HubProbe::profileTextures(impl).texture(uint64_t(premultiplied)));
    }
    EXPECT_TRUE(drawn);
}

} // namespace
} // namespace qv
