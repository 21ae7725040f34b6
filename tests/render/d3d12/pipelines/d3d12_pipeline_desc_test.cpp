#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

D3D12InputLayout elements(size_t count, size_t nameLength = 8)
{
    D3D12InputLayout layout(count);
    for (size_t i = 0; i < count; ++i) {
        layout[i].semantic = std::string(nameLength, 'A');
        layout[i].semanticIndex = uint32_t(i);
        layout[i].format = DXGI_FORMAT_R32G32_FLOAT;
        layout[i].offset = uint32_t(8 * i);
    }
    return layout;
}

// Offsets of words in the bytes of a graphics description with no input elements.
constexpr size_t kFirstWriteMask = 12 + 8 + 9 * 4;
constexpr size_t kTargetCount = 480 - 40;
constexpr size_t kSampleCount = 480 - 8;

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(word >> (8 * i));
}

TEST(D3D12PipelineDescTest, AFreshDescriptionIsZerosWithOneSampleAndTriangles)
{
    D3D12PipelineDesc desc;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&desc);
    for (size_t i = 0; i < 468; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(desc.sampleCount, 1u);
    EXPECT_EQ(desc.topologyType, 3u);
}

TEST(D3D12PipelineDescTest, ClearPaddingLeavesOnlyTheFieldsThatDiffer)
{
    D3D12PipelineDesc a;
    D3D12PipelineDesc b;
    // A copy of a caller's structure may bring bytes in the masks' padding.
    auto* mask = reinterpret_cast<uint8_t*>(&b.blend.RenderTarget[3].RenderTargetWriteMask);
    mask[0] = 0xF;
    mask[2] = 0x55;
    reinterpret_cast<uint8_t*>(&b.depthStencil.StencilReadMask)[3] = 0x77;
    a.blend.RenderTarget[3].RenderTargetWriteMask = 0xF;
    EXPECT_FALSE(a.sameBytes(b));
    b.clearPadding();
    EXPECT_TRUE(a.sameBytes(b));
    EXPECT_EQ(b.blend.RenderTarget[3].RenderTargetWriteMask, 0xF);
}

TEST(D3D12PipelineDescTest, BytesReadBackToTheSameDescriptionAndLayout)
{
    D3D12PipelineDesc desc;
    desc.vertexProgram = 7; // not in the bytes
    desc.blend.IndependentBlendEnable = TRUE;
    desc.blend.RenderTarget[1] = {TRUE,
                                  FALSE,
                                  D3D12_BLEND_SRC_ALPHA,
                                  D3D12_BLEND_INV_SRC_ALPHA,
                                  D3D12_BLEND_OP_ADD,
                                  D3D12_BLEND_ONE,
                                  D3D12_BLEND_ZERO,
                                  D3D12_BLEND_OP_MAX,
                                  D3D12_LOGIC_OP_NOOP,
                                  0x7};
    desc.depthStencil.DepthEnable = TRUE;
    desc.depthStencil.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL;
    desc.depthStencil.StencilReadMask = 0xF0;
    desc.depthStencil.BackFace.StencilPassOp = D3D12_STENCIL_OP_INCR;
    desc.raster.CullMode = D3D12_CULL_MODE_BACK;
    desc.raster.DepthBias = -12;
    desc.raster.SlopeScaledDepthBias = 1.5f;
    desc.targetCount = 2;
    desc.targetFormats[0] = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.targetFormats[1] = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.depthFormat = DXGI_FORMAT_D32_FLOAT;
    desc.sampleCount = 4;
    const D3D12InputLayout layout = elements(3);

    const std::vector<uint8_t> plain = writePipelineDesc(desc, nullptr);
    EXPECT_EQ(plain.size(), 480u);
    const std::vector<uint8_t> bytes = writePipelineDesc(desc, &layout);
    EXPECT_EQ(bytes.size(), 480u + 3 * (4 + 8 + 24));

    PipelineKind kind = PipelineKind::Compute;
    D3D12PipelineDesc back;
    D3D12InputLayout backLayout;
    ASSERT_TRUE(readPipelineDesc(bytes.data(), bytes.size(), kind, back, backLayout));
    EXPECT_EQ(kind, PipelineKind::Graphics);
    desc.vertexProgram = 0;
    desc.clearPadding(); // the blend targets above were copied in with undefined padding
    EXPECT_TRUE(back.sameBytes(desc));
    ASSERT_EQ(backLayout.size(), 3u);
    EXPECT_EQ(backLayout[2].semantic, "AAAAAAAA");
    EXPECT_EQ(backLayout[2].semanticIndex, 2u);
    EXPECT_EQ(backLayout[2].offset, 16u);
    EXPECT_EQ(inputElementDescs(backLayout)[1].SemanticName, backLayout[1].semantic.c_str());
}

TEST(D3D12PipelineDescTest, LayoutsTheBytesCannotHoldWriteNothing)
{
    const D3D12PipelineDesc desc;
    const D3D12InputLayout many = elements(33);
    const D3D12InputLayout longName = elements(1, 65);
    const D3D12InputLayout noName = elements(1, 0);
    const D3D12InputLayout most = elements(32, 64);
    EXPECT_TRUE(writePipelineDesc(desc, &many).empty());
    EXPECT_TRUE(writePipelineDesc(desc, &longName).empty());
    EXPECT_TRUE(writePipelineDesc(desc, &noName).empty());
    EXPECT_FALSE(writePipelineDesc(desc, &most).empty());
}

TEST(D3D12PipelineDescTest, BytesOutOfPlaceAreNotRead)
{
    PipelineKind kind;
    D3D12PipelineDesc desc;
    D3D12InputLayout layout;
    std::vector<uint8_t> compute = computePipelineBytes();
    ASSERT_EQ(compute.size(), 8u);
    ASSERT_TRUE(readPipelineDesc(compute.data(), compute.size(), kind, desc, layout));
    EXPECT_EQ(kind, PipelineKind::Compute);
    compute.push_back(0);
    EXPECT_FALSE(readPipelineDesc(compute.data(), compute.size(), kind, desc, layout));

    const std::vector<uint8_t> good = writePipelineDesc(D3D12PipelineDesc(), nullptr);
    ASSERT_TRUE(readPipelineDesc(good.data(), good.size(), kind, desc, layout));
    struct Case {
        const char* name;
        size_t at;
        uint32_t word;
    };
    const Case cases[] = {
        {"version 2", 0, 2},
        {"kind 2", 4, 2},
        {"33 elements", 8, 33},
        {"write mask 256", kFirstWriteMask, 256},
        {"target count 7", kTargetCount, 7},
        {"sample count 3", kSampleCount, 3},
        {"sample count 0", kSampleCount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        putWord(bytes, c.at, c.word);
        EXPECT_FALSE(readPipelineDesc(bytes.data(), bytes.size(), kind, desc, layout));
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(readPipelineDesc(longer.data(), longer.size(), kind, desc, layout));
    for (size_t cut = 0; cut < good.size(); cut += 37)
        EXPECT_FALSE(readPipelineDesc(good.data(), cut, kind, desc, layout)) << cut;
    // A semantic name with a space in it.
    const D3D12InputLayout layoutOne = elements(1);
    std::vector<uint8_t> named = writePipelineDesc(D3D12PipelineDesc(), &layoutOne);
    named[16] = ' ';
    EXPECT_FALSE(readPipelineDesc(named.data(), named.size(), kind, desc, layout));
    EXPECT_TRUE(layout.empty());
}

TEST(D3D12PipelineDescTest, TheKeyFollowsNamesAndBytes)
{
    const std::vector<uint8_t> bytes = writePipelineDesc(D3D12PipelineDesc(), nullptr);
    const PipelineKey key = pipelineKey({"a/vs/vs_6_6/dxil", "a/ps/ps_6_6/dxil"}, bytes);
    EXPECT_EQ(key, pipelineKey({"a/vs/vs_6_6/dxil", "a/ps/ps_6_6/dxil"}, bytes));
    EXPECT_FALSE(key == pipelineKey({"a/vs/vs_6_6/dxil", "-"}, bytes));
    // The length before each name keeps "ab","c" apart from "a","bc".
    EXPECT_FALSE(pipelineKey({"ab", "c"}, bytes) == pipelineKey({"a", "bc"}, bytes));
    std::vector<uint8_t> other = bytes;
    other[100] ^= 1;
    EXPECT_FALSE(key == pipelineKey({"a/vs/vs_6_6/dxil", "a/ps/ps_6_6/dxil"}, other));
    // Lane one is FNV-1a over the length word and the bytes.
    const PipelineKey empty = pipelineKey({}, {});
    uint64_t fnv = 0xcbf29ce484222325ull;
    for (int i = 0; i < 8; ++i)
        fnv = (fnv ^ 0) * 0x100000001b3ull;
    EXPECT_EQ(empty.lanes[0], fnv);
}

} // namespace
} // namespace qv::test
