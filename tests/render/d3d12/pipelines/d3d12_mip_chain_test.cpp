#include "render/d3d12/pipelines/d3d12_mip_chain.h"

#include "d3d12_mip_chain_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace qv::test {
namespace {

class D3D12MipChainTest : public MipChainRig {
protected:
    // An RGBA8 texture with every level and `slices` layers that can be drawn into.
    D3D12Texture chained(uint32_t width, uint32_t height, uint32_t slices = 1)
    {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.slices = slices;
        desc.mipLevels = D3D12MipChain::levelsFor(std::max(width, height));
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.renderTarget = true;
        desc.shaderView = true;
        D3D12Texture out;
        std::string error;
        EXPECT_TRUE(r.rig.gpu.createCommittedTexture(desc, out, &error)) << error;
        return out;
    }
    std::vector<uint8_t> level(D3D12Texture& t, uint32_t subresource, uint32_t& width, uint32_t& rows)
    {
        std::vector<uint8_t> bytes;
        std::string failure;
        EXPECT_TRUE(readSubresource(r.rig.gpu, t, subresource, 4, bytes, width, rows, failure)) << failure;
        return bytes;
    }
};

TEST_F(D3D12MipChainTest, A4096By4TextureGetsThirteenLevelsEachTheAverageOfTheOneAbove)
{
    D3D12Texture t = chained(4096, 4);
    ASSERT_EQ(t.mipLevels, 13u);
    std::vector<uint32_t> top(4096 * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4096; ++x)
            top[y * 4096 + x] = 0xFF000000u | ((x * 7 + y * 50) & 255) << 16 | ((x / 16) & 255) << 8 |
                                (x & 1 ? 200 : 40);
    r.rig.gpu.uploadTexels(t, top.data(), 4096 * 4, 0, 0, 4096, 4, 4, 0);
    ASSERT_TRUE(chain.make(r.rig.gpu, r.pipelines, state, t)) << chain.reason();
    EXPECT_EQ(chain.chainsMade(), 1u);
    EXPECT_EQ(t.layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);

    uint32_t width = 0, rows = 0;
    std::vector<uint8_t> above = level(t, 0, width, rows);
    ASSERT_EQ(std::memcmp(above.data(), top.data(), above.size()), 0) << "the top level is the upload";
    for (uint32_t i = 1; i < 13; ++i) {
        const uint32_t aboveWidth = width, aboveRows = rows;
        const std::vector<uint8_t> bytes = level(t, i, width, rows);
        ASSERT_EQ(width, std::max(1u, 4096u >> i)) << "level " << i;
        ASSERT_EQ(rows, std::max(1u, 4u >> i)) << "level " << i;
        // Each texel is the bilinear middle of its block above: the block's average, where
        // a side of 1 above takes that one texel twice.
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t c = 0; c < 4; ++c) {
                    const uint32_t x0 = std::min(x * 2, aboveWidth - 1), x1 = std::min(x * 2 + 1, aboveWidth - 1);
                    const uint32_t y0 = std::min(y * 2, aboveRows - 1), y1 = std::min(y * 2 + 1, aboveRows - 1);
                    auto at = [&](uint32_t ax, uint32_t ay) { return int(above[(ay * aboveWidth + ax) * 4 + c]); };
                    const double mean = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1)) / 4.0;
                    const int got = bytes[(y * width + x) * 4 + c];
                    ASSERT_LE(std::abs(got - mean), 1.0) << "level " << i << " texel " << x << "," << y << " c" << c;
                }
        above = bytes;
    }
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(rows, 1u) << "level 12 is 1 × 1";
}

TEST_F(D3D12MipChainTest, AnOddLevelSamplesAtItsProportionalPositionInEveryLayer)
{
    // 5 wide to 2 wide: the two texels sample at 1.25 and 3.75 texels from the edge.
    D3D12Texture t = chained(5, 1, 2);
    ASSERT_EQ(t.mipLevels, 3u);
    const uint8_t reds[2][5] = {{0, 40, 80, 120, 160}, {200, 100, 0, 100, 200}};
    for (uint32_t layer = 0; layer < 2; ++layer) {
        uint32_t texels[5];
        for (uint32_t x = 0; x < 5; ++x)
            texels[x] = 0xFF000000u | reds[layer][x];
        r.rig.gpu.uploadTexels(t, texels, 20, 0, 0, 5, 1, 4, layer * 3);
    }
    ASSERT_TRUE(chain.make(r.rig.gpu, r.pipelines, state, t)) << chain.reason();
    for (uint32_t layer = 0; layer < 2; ++layer) {
        uint32_t width = 0, rows = 0;
        const std::vector<uint8_t> bytes = level(t, layer * 3 + 1, width, rows);
        ASSERT_EQ(width, 2u);
        const uint8_t* red = reds[layer];
        // 1.25 from the edge is a quarter of the way from texel 0's centre to texel 1's
        // (weights 0.25, 0.75); 3.75 is a quarter past texel 3's centre.
        const double expected[2] = {red[0] * 0.25 + red[1] * 0.75, red[3] * 0.75 + red[4] * 0.25};
        for (uint32_t x = 0; x < 2; ++x)
            EXPECT_LE(std::abs(bytes[x * 4] - expected[x]), 1.5) << "layer " << layer << " texel " << x;
    }
}

TEST_F(D3D12MipChainTest, ThreeTexturesOfOneShapeTakeTheirChainsTogetherAsEachWouldAlone)
{
    // Three 12 x 6 textures (an odd level on the way) drawn together, and their copies alone.
    const auto filled = [&](uint32_t seed) {
        D3D12Texture t = chained(12, 6);
        std::vector<uint32_t> top(12 * 6);
        for (uint32_t i = 0; i < top.size(); ++i)
            top[i] = 0xFF000000u | ((i * 37 + seed * 91) & 255) << 16 | ((i * 11 + seed) & 255) << 8 |
                     ((i * i + seed * 7) & 255);
        r.rig.gpu.uploadTexels(t, top.data(), 12 * 4, 0, 0, 12, 6, 4, 0);
        return t;
    };
    std::array<D3D12Texture, 3> together = {filled(1), filled(2), filled(3)};
    std::array<D3D12Texture, 3> alone = {filled(1), filled(2), filled(3)};
    const uint64_t renderingsBefore = executor->renderings();
    ASSERT_TRUE(chain.makeThree(r.rig.gpu, r.pipelines, state, {&together[0], &together[1], &together[2]}))
        << chain.reason();
    r.rig.gpu.submit(true);
    r.rig.gpu.waitForFence(r.rig.gpu.lastSignaled());
    const uint64_t togetherRenderings = executor->renderings() - renderingsBefore;
    for (D3D12Texture& t : alone)
        ASSERT_TRUE(chain.make(r.rig.gpu, r.pipelines, state, t)) << chain.reason();
    r.rig.gpu.submit(true);
    r.rig.gpu.waitForFence(r.rig.gpu.lastSignaled());
    const uint64_t aloneRenderings = executor->renderings() - renderingsBefore - togetherRenderings;
    EXPECT_EQ(chain.chainsMade(), 6u);
    EXPECT_EQ(togetherRenderings, 3u) << "one rendering for each of the three levels below the top";
    EXPECT_EQ(aloneRenderings, 9u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(together[k].layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        for (uint32_t i = 1; i < 4; ++i) {
            uint32_t width = 0, rows = 0, aloneWidth = 0, aloneRows = 0;
            const std::vector<uint8_t> a = level(together[k], i, width, rows);
            const std::vector<uint8_t> b = level(alone[k], i, aloneWidth, aloneRows);
            ASSERT_EQ(width, std::max(1u, 12u >> i));
            ASSERT_EQ(width, aloneWidth);
            ASSERT_EQ(rows, aloneRows);
            EXPECT_EQ(a, b) << "texture " << k << " level " << i;
        }
    }

    // Of another shape, each takes its own chain.
    D3D12Texture other = chained(8, 8);
    D3D12Texture first = filled(4), second = filled(5);
    ASSERT_TRUE(chain.makeThree(r.rig.gpu, r.pipelines, state, {&first, &second, &other})) << chain.reason();
    EXPECT_EQ(chain.chainsMade(), 9u);
    EXPECT_EQ(other.layout, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
}

TEST_F(D3D12MipChainTest, OneLevelOrNoProgramsDrawsNothing)
{
    D3D12Texture one = r.rig.committed(1, 1, 1, true);
    EXPECT_TRUE(chain.make(r.rig.gpu, r.pipelines, state, one));
    EXPECT_EQ(chain.chainsMade(), 0u) << "nothing drawn, no pipeline asked";

    D3D12MipChain bare;
    D3D12Texture two = chained(4, 4);
    EXPECT_FALSE(bare.make(r.rig.gpu, r.pipelines, state, two));
    EXPECT_TRUE(bare.make(r.rig.gpu, r.pipelines, state, one));
    std::string reason;
    D3D12Texture square;
    std::vector<uint32_t> words(16 * 16 * 2, 0xFF00FF00u);
    EXPECT_FALSE(bare.makeSquareArray(r.rig.gpu, r.pipelines, state, square, 16, 2, DXGI_FORMAT_R8G8B8A8_UNORM,
                                      words.data(), 256, reason));
    EXPECT_EQ(reason, "its mip chain was not made: ") << "the chain's earlier reason, empty";
}

TEST_F(D3D12MipChainTest, ASquareArrayGetsItsLayersAndChainAndAPatchRemakesIt)
{
    std::vector<uint32_t> words(8 * 8 * 3);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | uint32_t(i / 64) * 100;
    D3D12Texture square;
    std::string reason;
    ASSERT_TRUE(chain.makeSquareArray(r.rig.gpu, r.pipelines, state, square, 8, 3, DXGI_FORMAT_R8G8B8A8_UNORM,
                                      words.data(), 64, reason))
        << reason;
    EXPECT_EQ(square.mipLevels, 4u);
    EXPECT_EQ(square.slices, 3u);
    uint32_t width = 0, rows = 0;
    for (uint32_t layer = 0; layer < 3; ++layer) {
        const std::vector<uint8_t> last = level(square, layer * 4 + 3, width, rows);
        EXPECT_EQ(width, 1u);
        EXPECT_NEAR(last[0], layer * 100, 1) << "layer " << layer << "'s 1 × 1 level";
    }

    // The whole of layer 0 patched to 200 in red: its lowest level follows.
    std::vector<uint32_t> image(8 * 8, 0xFF0000C8u);
    std::string groundReason;
    chain.patchTexture(r.rig.gpu, r.pipelines, state, square, 0, 0, 8, 8, image.data(), 8, 4, true, groundReason);
    EXPECT_EQ(groundReason, "");
    EXPECT_NEAR(level(square, 3, width, rows)[0], 200, 1);
    EXPECT_EQ(chain.chainsMade(), 2u);
}

} // namespace
} // namespace qv::test
