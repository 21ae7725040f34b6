// The console's draws over the executor: passes of one state over vertices that follow one
// another are one device draw, a texture pass that keeps none of its texture's texels is not
// drawn, and the picture is the one the draws give one at a time.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/console_rect_batch.h"
#include "render/pictures/bgra_texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using D3D11ConsoleRunTest = D3D11RendererFixture;

constexpr std::array<int32_t, 4> kWhole{0, 0, 1024, 512};

uint32_t grey(uint32_t level)
{
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// The mirror's first rows after the batches are drawn as the frame's loop draws them, and
// the device draws they took.
struct Drawn {
    std::vector<uint8_t> rows;
    size_t draws = 0;
};

TEST_F(D3D11ConsoleRunTest, PassesOfOneStateOverFollowingVerticesAreOneDrawThatPaintsAsEachWould)
{
    // Two squares of one state; one cut by another scissor; two blended ones, the second over
    // the first (their order shows where they overlap).
    const auto build = [](ConsoleFrameBuilder& builder) {
        test::addRectBatch(builder, BatchKind::draw, {0, 0, 4, 4}, kWhole, 0, 0, grey(100));
        test::addRectBatch(builder, BatchKind::draw, {4, 0, 8, 4}, kWhole, 0, 0, grey(110));
        test::addRectBatch(builder, BatchKind::draw, {8, 0, 12, 4}, {8, 0, 12, 4}, 0, 0, grey(120));
        test::addRectBatch(builder, BatchKind::draw, {2, 0, 10, 4}, kWhole, 0, 0, grey(200)).blend = 1;
        test::addRectBatch(builder, BatchKind::draw, {6, 0, 14, 4}, kWhole, 0, 0, grey(40)).blend = 1;
    };
    const auto draw = [&](bool join) {
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).internalScale = 1;
        impl.setupTargets();
        build(D3D11HubProbe::builder(impl));
        impl.bindConsoleState();
        impl.uploadVertices();
        static_cast<void>(D3D11HubProbe::context(impl)->takeRecords());
        for (const ConsoleBatch& batch : D3D11HubProbe::builder(impl).batches)
            impl.drawBatch(batch, join);
        impl.drawConsoleRun();
        Drawn out;
        out.draws = D3D11HubProbe::context(impl)->takeRecords().size();
        out.rows = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                        *D3D11HubProbe::planes(impl).made().mirror, 4);
        out.rows.resize(size_t(1024) * 4 * 4);
        return out;
    };
    const Drawn alone = draw(false);
    const Drawn joined = draw(true);
    EXPECT_EQ(alone.draws, 5u);
    EXPECT_EQ(joined.draws, 3u);
    EXPECT_EQ(joined.rows, alone.rows);
    // Something was drawn: the last blend's grey is neither the background nor its own.
    EXPECT_NE(alone.rows[(2 * 1024 + 12) * 4], 0);
    EXPECT_NE(alone.rows[(2 * 1024 + 8) * 4], alone.rows[(2 * 1024 + 12) * 4]);
}

TEST_F(D3D11ConsoleRunTest, ATexturePassThatKeepsNoneOfItsTexturesTexelsIsNotDrawn)
{
    // A texture of opaque texels and transparent ones, none with the semi-transparency bit;
    // its batch drawn with what its texels are known to hold, and with both passes assumed.
    std::vector<uint32_t> texels(16 * 16, 0x80FFFFFFu);
    for (size_t i = 0; i < texels.size(); i += 3)
        texels[i] = 0;
    std::vector<uint8_t> pictures[2];
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "the texels known" : "both passes assumed");
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).internalScale = 1;
        impl.setupTargets();
        const auto view = createBgraTexture(*D3D11HubProbe::device(impl), texels.data(), 16, 16);
        ASSERT_TRUE(view);
        BackendTexture texture;
        texture.width = texture.height = 16;
        texture.view = view.get();
        const TexelKinds kinds = texelKinds(texels.data(), texels.size());
        EXPECT_TRUE(kinds.plain);
        EXPECT_FALSE(kinds.semi);
        texture.plainTexels = known ? kinds.plain : 1;
        texture.semiTexels = known ? kinds.semi : 1;
        ConsoleBatch& batch = test::addRectBatch(D3D11HubProbe::builder(impl), BatchKind::draw, {0, 0, 16, 16}, kWhole,
                                                 16, 16, grey(128));
        batch.texture = &texture;
        batch.raw = 0;
        impl.bindConsoleState();
        impl.uploadVertices();
        static_cast<void>(D3D11HubProbe::context(impl)->takeRecords());
        const uint64_t skippedBefore = D3D11HubProbe::consoleDraw(impl).counts().skippedPasses;
        impl.drawBatch(batch, true);
        impl.drawConsoleRun();
        EXPECT_EQ(D3D11HubProbe::context(impl)->takeRecords().size(), known ? 1u : 2u);
        EXPECT_EQ(D3D11HubProbe::consoleDraw(impl).counts().skippedPasses - skippedBefore, known ? 1u : 0u);
        std::vector<uint8_t> rows = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                         *D3D11HubProbe::planes(impl).made().mirror, 4);
        ASSERT_GE(rows.size(), size_t(1024) * 16 * 4);
        // Every third texel is transparent, the others drawn.
        uint32_t lit = 0;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                lit += rows[(size_t(y) * 1024 + x) * 4] != 0 ? 1 : 0;
        EXPECT_GT(lit, 100u);
        EXPECT_LT(lit, 256u);
        rows.resize(size_t(1024) * 16 * 4);
        pictures[known ? 1 : 0] = rows;
    }
    EXPECT_EQ(pictures[1], pictures[0]);
}

} // namespace
} // namespace qv
