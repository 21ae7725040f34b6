// The pipeline states the backend makes with its device, read back from their tables.
#include "render/d3d11/device/d3d11_state_tables.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;
using B = gfx::D3d11Blend;
using Op = gfx::D3d11BlendOp;
using C = gfx::D3d11Comparison;

TEST(D3D11StateTablesTest, ConsoleBlendModes)
{
    struct Case {
        uint32_t mode;
        bool withAlpha;
        bool enable;
        B source, destination;
        Op op;
    };
    const Case cases[] = {
        {0, false, false, B::One, B::Zero, Op::Add},
        {1, false, true, B::BlendFactor, B::BlendFactor, Op::Add},
        {2, false, true, B::One, B::One, Op::Add},
        {3, false, true, B::One, B::One, Op::RevSubtract},
        {4, false, true, B::BlendFactor, B::One, Op::Add},
        {0, true, true, B::SrcAlpha, B::InvSrcAlpha, Op::Add},
        {1, true, true, B::SrcAlpha, B::InvSrcAlpha, Op::Add},
        {2, true, true, B::SrcAlpha, B::One, Op::Add},
        {3, true, true, B::SrcAlpha, B::One, Op::RevSubtract},
        {4, true, true, B::SrcAlpha, B::One, Op::Add},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.withAlpha ? " with alpha" : ""));
        const gfx::D3d11BlendDesc desc = consoleBlendDesc(c.mode, c.withAlpha);
        EXPECT_TRUE(desc.independentBlend);
        const gfx::D3d11TargetBlend& t = desc.targets[0];
        EXPECT_EQ(t.enable, c.enable);
        EXPECT_EQ(t.source, c.source);
        EXPECT_EQ(t.destination, c.destination);
        EXPECT_EQ(t.op, c.op);
        EXPECT_EQ(t.sourceAlpha, B::One);
        EXPECT_EQ(t.destinationAlpha, B::Zero);
        EXPECT_EQ(t.alphaOp, Op::Add);
        EXPECT_EQ(t.writeMask, 0xF);
        EXPECT_FALSE(desc.targets[1].enable);
        EXPECT_EQ(desc.targets[1].writeMask, 0xF);
    }
    for (const gfx::D3d11TargetBlend& t : noColourBlendDesc().targets) {
        EXPECT_FALSE(t.enable);
        EXPECT_EQ(t.writeMask, 0);
    }
    const gfx::D3d11TargetBlend movie = movieOverlayBlendDesc().targets[0];
    EXPECT_TRUE(movie.enable);
    EXPECT_EQ(movie.source, B::One);
    EXPECT_EQ(movie.destination, B::InvSrcAlpha);
    EXPECT_EQ(movie.destinationAlpha, B::Zero);
}

TEST(D3D11StateTablesTest, DepthStencilTableByMaskVariantAndDepth)
{
    for (uint32_t index = 0; index < kDepthStencilStates; ++index) {
        const uint32_t mask = index / 6, variant = (index / 3) % 2, depth = index % 3;
        SCOPED_TRACE(index);
        EXPECT_EQ(depthStencilIndex(mask, variant, depth), index);
        const gfx::D3d11DepthStencilDesc d = depthStencilDesc(mask, variant, depth);
        EXPECT_EQ(d.depthTest, depth != 0);
        EXPECT_EQ(d.depthWrite, depth == 1);
        EXPECT_EQ(d.depthFunction, C::GreaterEqual);
        EXPECT_TRUE(d.stencil);
        const C test = mask == 0 ? C::Always : variant == 0 ? C::Equal : C::Greater;
        for (const gfx::D3d11StencilFace& face : {d.front, d.back}) {
            EXPECT_EQ(face.test, test);
            EXPECT_EQ(face.pass, gfx::D3d11StencilOp::Replace);
            EXPECT_EQ(face.fail, gfx::D3d11StencilOp::Keep);
            EXPECT_EQ(face.depthFail, gfx::D3d11StencilOp::Keep);
        }
    }
    const gfx::D3d11DepthStencilDesc off = depthStencilOffDesc();
    EXPECT_FALSE(off.depthTest || off.depthWrite || off.stencil);
}

TEST(D3D11StateTablesTest, TheConsoleVertexIsFortyBytes)
{
    const std::vector<gfx::D3d11InputElement> layout = consoleVertexLayout();
    ASSERT_EQ(layout.size(), 6u);
    const char* names[] = {"POSITION", "OFFSET", "HEIGHT", "DEPTH", "TEXCOORD", "COLOR"};
    const uint32_t offsets[] = {0, 12, 20, 24, 28, 36};
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].semantic, names[i]);
        EXPECT_EQ(layout[i].offset, offsets[i]);
        EXPECT_EQ(layout[i].slot, 0u);
        EXPECT_FALSE(layout[i].perInstance);
    }
    EXPECT_EQ(layout.back().format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(layout.back().offset + 4, kConsoleVertexBytes);
}

} // namespace
} // namespace qv
