#include "fixture_files.h"
#include "formats/bmp_reader.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

void le32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP whose pixel bytes count up from 1, rows padded to four bytes.
std::vector<uint8_t> bmp(int32_t width, int32_t height, int bits, uint32_t rowsStored = 0xFFFFFFFF)
{
    const size_t rowBytes = (size_t(width) * (bits / 8) + 3) & ~size_t(3);
    const uint32_t rows = rowsStored != 0xFFFFFFFF ? rowsStored : uint32_t(height < 0 ? -height : height);
    std::vector<uint8_t> b(54 + rowBytes * rows, 0);
    b[0] = 'B', b[1] = 'M';
    le32(b, 10, 54);
    le32(b, 14, 40);
    le32(b, 18, uint32_t(width));
    le32(b, 22, uint32_t(height));
    b[26] = 1;
    b[28] = uint8_t(bits);
    for (uint32_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < size_t(width) * (bits / 8); ++i)
            b[54 + r * rowBytes + i] = uint8_t(1 + r * 16 + i);
    return b;
}

TEST(BmpReaderTest, RowsPaddingAndOrder)
{
    test::TempFolder folder("bmp");
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    test::writeBytes(folder / "a.bmp", bmp(1, 2, 24));
    ASSERT_TRUE(readBmp(folder / "a.bmp", px, w, h));
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 2u);
    // Bottom-up: the file's second row is the picture's first.
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF131211u, 0xFF030201u}));

    test::writeBytes(folder / "b.bmp", bmp(2, -3, 32));
    ASSERT_TRUE(readBmp(folder / "b.bmp", px, w, h));
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(px[0], 0x04030201u);
    EXPECT_EQ(px[2], 0x14131211u);
    EXPECT_EQ(px[5], 0x28272625u);
}

TEST(BmpReaderTest, RefusesWhatItDoesNotRead)
{
    test::TempFolder folder("bmp_refuse");
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    test::writeBytes(folder / "wide.bmp", bmp(16384, 1, 24));
    EXPECT_TRUE(readBmp(folder / "wide.bmp", px, w, h));
    auto refused = [&](std::vector<uint8_t> bytes) {
        test::writeBytes(folder / "x.bmp", bytes);
        return !readBmp(folder / "x.bmp", px, w, h);
    };
    EXPECT_TRUE(refused(bmp(16385, 1, 24)));
    EXPECT_TRUE(refused(bmp(2, 0, 24)));
    EXPECT_TRUE(refused(bmp(2, 2, 16)));
    EXPECT_TRUE(refused(bmp(2, 3, 24, 2))) << "a row short";
    EXPECT_TRUE(refused(bmp(16384, -16384, 32, 1))) << "a small file claiming a gigabyte picture";
    auto compressed = bmp(2, 2, 24);
    compressed[30] = 1;
    EXPECT_TRUE(refused(compressed));
    EXPECT_TRUE(refused(std::vector<uint8_t>(40, 'B')));
    EXPECT_FALSE(readBmp(folder / "none.bmp", px, w, h));
}

} // namespace
} // namespace qv
