#include "render/image/dump_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each file is its header and every pixel, or nothing at all: a picture given fewer pixels
// than its size holds is refused and leaves no file.
TEST(DumpFilesTest, PicturesAreWrittenWholeOrNotAtAll)
{
    test::TempFolder folder("dump_files");
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(writeRgbPpm(folder.root() / "two.ppm", 2, 1, pixels));
    EXPECT_EQ(folder.read("two.ppm"), std::string("P6\n2 1\n255\n\x01\x02\x03\x05\x06\x07"));
    ASSERT_TRUE(writeGreyPgm(folder.root() / "grey.pgm", 4, 2, pixels));
    EXPECT_EQ(folder.read("grey.pgm"), std::string("P5\n4 2\n255\n\x01\x02\x03\x04\x05\x06\x07\x08"));
    ASSERT_TRUE(writeRaw(folder.root() / "raw.bin", pixels));
    EXPECT_EQ(folder.read("raw.bin"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08"));

    EXPECT_FALSE(writeRgbPpm(folder.root() / "short.ppm", 3, 1, pixels));
    EXPECT_FALSE(writeGreyPgm(folder.root() / "short.pgm", 3, 3, pixels));
    EXPECT_FALSE(folder.exists("short.ppm"));
    EXPECT_FALSE(folder.exists("short.pgm"));
    EXPECT_FALSE(writeRaw(folder.root() / "no" / "raw.bin", pixels));
}

} // namespace
} // namespace qv
