// The sprite-profile textures: one per profile address and form, made once, handed out as
// stable handles, and bound by a batch that names them.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/pictures/glow_profile.h"
#include "render/pictures/sprite_profile.h"
#include "render/pictures/sprite_profile_pack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11ProfileTexturesTest = D3D11RendererFixture;

TEST_F(D3D11ProfileTexturesTest, HandlesAreStablePerProfileAndFormAndBoundByTheBatch)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    const SpriteProfile first = test::glow(2), second = test::glow(0);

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
    float texel[4];
    std::memcpy(texel, bytes.data() + (33 * 48 + 1) * 16, sizeof texel);
    EXPECT_FLOAT_EQ(texel[0], 2.5f);
    EXPECT_EQ(textureOf(D3D11HubProbe::profileTextures(impl).texture(uint64_t(premultiplied)))->desc().height, 1u);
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
