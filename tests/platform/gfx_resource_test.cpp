#include "platform/gfx/resource.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

TEST(GfxResourceTest, LayoutsFollowLevelsSlicesAndBlocks)
{
    struct Case {
        const char* name;
        ResourceShape shape;
        uint32_t subresource;
        SubresourceLayout expected; // offset, width, height, depth, rowBytes, rows, sliceBytes, sampleBytes
    };
    const Case cases[] = {
        {"first level of RGBA",
         {Dimension::Texture2D, DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 1, 3, 1, 1},
         0,
         {0, 8, 4, 1, 32, 4, 128, 128}},
        {"third level of RGBA",
         {Dimension::Texture2D, DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 1, 3, 1, 1},
         2,
         {128 + 32, 2, 1, 1, 8, 1, 8, 8}},
        {"second slice starts after all levels",
         {Dimension::Texture2D, DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 1, 3, 2, 1},
         3,
         {128 + 32 + 8, 8, 4, 1, 32, 4, 128, 128}},
        {"BC7 rows are of 4 × 4 blocks",
         {Dimension::Texture2D, DXGI_FORMAT_BC7_UNORM, 20, 10, 1, 1, 1, 1},
         0,
         {0, 20, 10, 1, 5 * 16, 3, 5 * 16 * 3, 5 * 16 * 3}},
        {"BC1 level smaller than a block takes a whole one",
         {Dimension::Texture2D, DXGI_FORMAT_BC1_UNORM, 8, 8, 1, 4, 1, 1},
         3,
         {32 + 8 + 8, 1, 1, 1, 8, 1, 8, 8}},
        {"volume level halves its depth",
         {Dimension::Texture3D, DXGI_FORMAT_R16_UINT, 4, 4, 4, 2, 1, 1},
         1,
         {128, 2, 2, 2, 4, 2, 8, 16}},
        {"multisampled samples follow each other",
         {Dimension::Texture2D, DXGI_FORMAT_R32_FLOAT, 4, 2, 1, 1, 2, 4},
         1,
         {4 * 32, 4, 2, 1, 16, 2, 32, 32}},
    };
    for (const Case& c : cases) {
        const Resource r(c.shape);
        const SubresourceLayout l = r.layout(c.subresource);
        EXPECT_EQ(l.offset, c.expected.offset) << c.name;
        EXPECT_EQ(l.width, c.expected.width) << c.name;
        EXPECT_EQ(l.height, c.expected.height) << c.name;
        EXPECT_EQ(l.depth, c.expected.depth) << c.name;
        EXPECT_EQ(l.rowBytes, c.expected.rowBytes) << c.name;
        EXPECT_EQ(l.rows, c.expected.rows) << c.name;
        EXPECT_EQ(l.sliceBytes, c.expected.sliceBytes) << c.name;
        EXPECT_EQ(l.sampleBytes, c.expected.sampleBytes) << c.name;
    }
}

TEST(GfxResourceTest, MemoryIsGivenOnlyWhenFirstWritten)
{
    // 16 GiB of texture: nothing is asked of the system until it is written.
    const Resource huge({Dimension::Texture2D, DXGI_FORMAT_R32G32B32A32_FLOAT, 16384, 16384, 1, 1, 4, 1});
    EXPECT_EQ(huge.byteSize(), uint64_t(16) << 30);
    EXPECT_FALSE(huge.backed());
    EXPECT_EQ(huge.readable(), nullptr);

    Resource small({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 64});
    uint8_t* bytes = small.writable();
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(small.backed());
    EXPECT_EQ(small.writable(), bytes);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST(GfxResourceTest, ShapesThatCannotBeAreRefusedWithTheirReason)
{
    struct Case {
        ResourceShape shape;
        const char* reason;
    };
    const Case cases[] = {
        {{Dimension::Texture2D, DXGI_FORMAT_R8_UNORM, 0, 4}, "a resource cannot have a size of 0"},
        {{Dimension::Texture2D, DXGI_FORMAT_R8_UNORM, 4, 4, 1, 4},
         "4 levels do not fit a texture whose largest side is 4"},
        {{Dimension::Texture2D, DXGI_FORMAT_R8_UNORM, 4, 4, 1, 1, 1, 3}, "3 samples is not a count a texture can have"},
        {{Dimension::Texture2D, DXGI_FORMAT_R8_UNORM, 4, 4, 1, 2, 1, 4},
         "only a 2D texture of one level can have several samples"},
        {{Dimension::Texture2D, DXGI_FORMAT_UNKNOWN, 4, 4}, "the format format 0 is not one the device knows"},
        {{Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 16, 2}, "a buffer has one row, one level, one slice and one sample"},
        {{Dimension::Buffer, DXGI_FORMAT_UNKNOWN, (uint64_t(1) << 40) + 1},
         "a resource of more than 1 TiB is larger than the device takes"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(Resource::checkShape(c.shape, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    EXPECT_TRUE(Resource::checkShape({Dimension::Texture2D, DXGI_FORMAT_BC7_UNORM, 20, 10, 1, 5, 6, 1}, reason))
        << reason;
}

} // namespace
} // namespace qv::plat::gfx
