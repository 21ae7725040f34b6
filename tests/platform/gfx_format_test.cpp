#include "platform/gfx/format.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::plat::gfx {
namespace {

TEST(GfxFormatTest, BlocksOfPlainPackedAndCompressedFormats)
{
    struct Case {
        Format format;
        uint32_t bytes, width, height;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, 1},   {DXGI_FORMAT_R16_UINT, 2, 1, 1},
        {DXGI_FORMAT_R32G32B32_FLOAT, 12, 1, 1}, {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 8, 1, 1},
        {DXGI_FORMAT_BC1_UNORM, 8, 4, 4},        {DXGI_FORMAT_BC4_UNORM, 8, 4, 4},
        {DXGI_FORMAT_BC5_UNORM, 16, 4, 4},       {DXGI_FORMAT_BC7_UNORM_SRGB, 16, 4, 4},
        {DXGI_FORMAT_BC6H_UF16, 16, 4, 4},
    };
    for (const Case& c : cases) {
        const FormatInfo& info = formatInfo(c.format);
        EXPECT_EQ(info.blockBytes, c.bytes) << info.name;
        EXPECT_EQ(info.blockWidth, c.width) << info.name;
        EXPECT_EQ(info.blockHeight, c.height) << info.name;
    }
    EXPECT_FALSE(formatInfo(DXGI_FORMAT_NV12).known());
    EXPECT_EQ(formatName(DXGI_FORMAT_NV12), "format 103");
}

TEST(GfxFormatTest, ColoursAreWrittenAsEachFormatStoresThem)
{
    struct Case {
        Format format;
        float colour[4];
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, {1.0f, 0.5f, 0.0f, 1.0f}, {255, 128, 0, 255}},
        {DXGI_FORMAT_B8G8R8A8_UNORM, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 128, 255, 255}},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, {1.0f, -2.0f, 0.5f, 0.0f}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0x00, 0x00}},
        {DXGI_FORMAT_R32_FLOAT, {1.0f}, {0x00, 0x00, 0x80, 0x3F}},
        {DXGI_FORMAT_R8G8_SNORM, {-1.0f, 1.0f}, {0x81, 0x7F}},
        {DXGI_FORMAT_R16_UINT, {300.0f}, {0x2C, 0x01}},
        {DXGI_FORMAT_R10G10B10A2_UNORM, {1.0f, 0.0f, 0.0f, 1.0f}, {0xFF, 0x03, 0x00, 0xC0}},
        {DXGI_FORMAT_R11G11B10_FLOAT, {1.0f, 1.0f, 1.0f}, {0xC0, 0x03, 0x1E, 0x78}},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, {1.0f, 7.0f}, {0xFF, 0xFF, 0xFF, 0x07}},
        {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, {0.0f, 3.0f}, {0, 0, 0, 0, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t block[16] = {};
        std::string reason;
        ASSERT_TRUE(encodeColour(c.format, c.colour, block, reason)) << reason;
        EXPECT_EQ(std::vector<uint8_t>(block, block + c.bytes.size()), c.bytes) << formatName(c.format);
    }
    uint8_t block[16];
    std::string reason;
    const float colour[4] = {};
    EXPECT_FALSE(encodeColour(DXGI_FORMAT_BC7_UNORM, colour, block, reason));
    EXPECT_EQ(reason, "a colour cannot be written in BC7_UNORM");
    EXPECT_FALSE(encodeColour(DXGI_FORMAT_R8G8B8A8_TYPELESS, colour, block, reason));
}

} // namespace
} // namespace qv::plat::gfx
