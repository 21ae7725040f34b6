#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/frame/d3d12_console_copies.h"

namespace qv::test {
namespace {

TEST(D3D12ConsoleCopiesTest, AFeedbackAreaIsSplitWhereVideoMemoryWraps)
{
    struct Case {
        uint32_t x, y, w, h;
        std::vector<std::array<uint32_t, 6>> bands; // x0, y0, x1, y1, toX, toY
    };
    const Case cases[] = {
        {100, 50, 64, 32, {{100, 50, 164, 82, 0, 0}}},
        {1000, 10, 50, 20, {{1000, 10, 1024, 30, 0, 0}, {0, 10, 26, 30, 24, 0}}},
        {10, 500, 20, 30, {{10, 500, 30, 512, 0, 0}, {10, 0, 30, 18, 0, 12}}},
        {1020,
         510,
         8,
         4,
         {{1020, 510, 1024, 512, 0, 0}, {0, 510, 4, 512, 4, 0}, {1020, 0, 1024, 2, 0, 2}, {0, 0, 4, 2, 4, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<uint32_t, 6>> got;
        for (const FeedbackBand& b : feedbackBands(c.x, c.y, c.w, c.h))
            got.push_back({b.x0, b.y0, b.x1, b.y1, b.toX, b.toY});
        EXPECT_EQ(got, c.bands) << c.x << "," << c.y;
    }
}

class D3D12ConsoleCopiesRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3D12TextureDesc desc;
        desc.width = 1024 * 2;
        desc.height = 512 * 2;
        desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.renderTarget = true;
        desc.shaderView = true;
        std::string error;
        ASSERT_TRUE(rig.gpu.createCommittedTexture(desc, mirror, &error)) << error;
        // Each texel of the mirror holds its own x in blue and y in green, modulo 256.
        std::vector<uint32_t> texels(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y)
            for (uint32_t x = 0; x < desc.width; ++x)
                texels[size_t(y) * desc.width + x] = 0xFF000000u | ((y & 0xFF) << 8) | (x & 0xFF);
        rig.gpu.uploadTexels(mirror, texels.data(), int32_t(desc.width * 4), 0, 0, desc.width, desc.height, 4, 0);
    }
    D3D12ConsoleCopies::Mirror view(uint32_t scale) { return {&mirror, nullptr, false, scale}; }
    uint32_t texel(D3D12Texture& t, uint32_t x, uint32_t y)
    {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(rig.gpu.readPlaneRect(t, x, y, 1, 1, bytes, pitch));
        return bytes.size() >= 4 ? uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 : 0;
    }

    D3D12GpuRig rig{false};
    D3D12Texture mirror;
    D3D12ConsoleCopies copies{rig.gpu};
};

TEST_F(D3D12ConsoleCopiesRig, ARectangleCopyServesItsFrameAtTheInternalScale)
{
    const int32_t rect[4] = {10, 20, 42, 36};
    D3D12Texture* copy = copies.mirrorRectCopy(view(2), 5, rect);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 64u);
    EXPECT_EQ(copy->height, 32u);
    EXPECT_EQ(texel(*copy, 3, 1), (41u << 8) | 23u) << "texel (3, 1) is the mirror's (23, 41)";
    ID3D12Resource* made = copy->resource.Get();
    EXPECT_EQ(copies.mirrorRectCopy(view(2), 5, rect), copy);
    EXPECT_EQ(copies.mirrorRectCopy(view(2), 6, rect)->resource.Get(), made) << "same size: copied again in place";

    const int32_t empty[4] = {10, 20, 10, 36};
    EXPECT_EQ(copies.mirrorRectCopy(view(2), 7, empty), nullptr);
    const int32_t outside[4] = {1000, 0, 1030, 8};
    EXPECT_EQ(copies.mirrorRectCopy(view(2), 7, outside), nullptr) << "past video memory";
    EXPECT_EQ(copies.mirrorRectCopy({}, 8, rect), nullptr) << "no mirror";
    EXPECT_EQ(copies.rectCopies, 2u);
    EXPECT_EQ(copies.scaledRectCopies, 2u);
}

TEST_F(D3D12ConsoleCopiesRig, AFeedbackCopyWrapsOnlyGrowsAndIsNotMadeAtScaleOne)
{
    float uv[2] = {};
    EXPECT_FALSE(copies.copyFeedbackArea(view(1), 0, 0, 16, 16, uv));
    EXPECT_FALSE(copies.copyFeedbackArea(view(2), 0, 0, 0, 16, uv));
    ASSERT_TRUE(copies.copyFeedbackArea(view(2), 1020, 0, 8, 4, uv));
    EXPECT_EQ(copies.largestWidth, 16u);
    EXPECT_EQ(copies.largestHeight, 8u);
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_EQ(texel(copies.feedbackCopy, 0, 0), 2040u & 0xFF) << "the band at the right edge";
    EXPECT_EQ(texel(copies.feedbackCopy, 8, 0), 0u) << "then the wrapped band from x 0";
    ASSERT_TRUE(copies.copyFeedbackArea(view(2), 0, 0, 4, 2, uv));
    EXPECT_EQ(copies.largestWidth, 16u) << "the copy never shrinks";
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_EQ(copies.feedbackBatches, 2u);
}

} // namespace
} // namespace qv::test
