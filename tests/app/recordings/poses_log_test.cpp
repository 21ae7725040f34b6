#include "app/recordings/poses_log.h"

#include "formats/bmp_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

PosePicture filled(uint32_t width, uint32_t height, uint32_t colour)
{
    return PosePicture{true, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour), width, height};
}

class PosesLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("poses_log_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST(PosesAskedTest, ReadsTheLeadingNumberHeldToSixteen)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0}, {"3", 3}, {" 7 poses", 7}, {"+2", 2}, {"16", 16}, {"40", 16}, {"-3", 0}, {"x", 0}, {"", 0},
    };
    for (const auto& [text, poses] : cases)
        EXPECT_EQ(posesAsked(text), poses) << text;
}

TEST(PosesAskedTest, PosesStandEvenlyBetweenVblanksAndEndAtTheVblank)
{
    EXPECT_EQ(scheduledPoseTimes(10, 0), std::vector<double>{});
    EXPECT_EQ(scheduledPoseTimes(10, 1), std::vector<double>{10.0});
    EXPECT_EQ(scheduledPoseTimes(10, 3), (std::vector<double>{9.5, 9.75, 10.0}));
}

TEST(PosesAskedTest, DumpRangeIsTwoWholeNumbers)
{
    uint64_t first = 0;
    uint64_t last = 0;
    ASSERT_TRUE(poseDumpRange("100:120", first, last));
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(last, 120u);
    for (const char* bad : {"", "100", "100-120", ":5", "a:b"})
        EXPECT_FALSE(poseDumpRange(bad, first, last)) << bad;
}

TEST(PosesAskedTest, LogFolderIsUpToTheLastSeparator)
{
    EXPECT_EQ(logFolder("poses.txt"), "");
    EXPECT_EQ(logFolder("out/run/poses.txt"), "out/run/");
    EXPECT_EQ(logFolder("out\\poses.txt"), "out\\");
}

TEST(PictureDigestTest, StartsAtItsOwnValueAndIgnoresTheTopByte)
{
    EXPECT_EQ(pictureDigest({}), 0x14650FB0739D0383ull);
    EXPECT_EQ(pictureDigest({0xFF123456u}), pictureDigest({0x00123456u}));
    EXPECT_NE(pictureDigest({1u, 2u}), pictureDigest({2u, 1u}));
    EXPECT_EQ(pictureDigest({0u}), 0x14650FB0739D0383ull * 1099511628211ull);
}

TEST(BrightnessGridTest, CellsAreMeanBrightnessFromTheTop)
{
    std::string even;
    for (int cell = 0; cell < 160; ++cell)
        even += "3c"; // (30 + 60 + 90) / 3
    EXPECT_EQ(brightnessGrid(filled(16, 10, 0x001E3C5A).pixels, 16, 10), even);
    // The top band white on a 32 x 20 picture: the first 16 cells only.
    PosePicture band = filled(32, 20, 0);
    std::fill(band.pixels.begin(), band.pixels.begin() + 64, 0x00FFFFFFu);
    const std::string grid = brightnessGrid(band.pixels, 32, 20);
    ASSERT_EQ(grid.size(), 320u);
    EXPECT_EQ(grid.substr(0, 32), std::string(32, 'f'));
    EXPECT_EQ(grid.substr(32), std::string(288, '0'));
    // A mean that rounds: one white pixel among a 2 x 2 cell's four is 255/4 = 63.75, "40".
    PosePicture corner = filled(32, 20, 0);
    corner.pixels[0] = 0x00FFFFFFu;
    EXPECT_EQ(brightnessGrid(corner.pixels, 32, 20).substr(0, 2), "40");
    EXPECT_EQ(brightnessGrid(filled(15, 10, 0).pixels, 15, 10), "");
    EXPECT_EQ(brightnessGrid(filled(16, 9, 0).pixels, 16, 9), "");
}

TEST_F(PosesLogTest, WritesALinePerPictureAndStartsAfreshOnANewPath)
{
    const std::string first = (folder_ / "first.txt").string();
    const std::string second = (folder_ / "second.txt").string();
    {
        PosesLog log;
        log.write("", "", filled(16, 10, 0), 1, 0, 0.5); // no path: nothing
        log.write(first, "", filled(16, 10, 0x00010203), 7, 0, 6.25);
        log.write(first, "", PosePicture{}, 7, 1, 6.5);
        log.write(first, "", filled(15, 10, 0), 7, 2, 7.0);
        log.write(second, "", PosePicture{}, 8, 0, 7.5);
    }
    const std::string lines = readAll(first);
    std::istringstream in(lines);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(
        line.substr(0, line.find(' ', 20)), "7 0 6.250000 " + [] {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx",
                          static_cast<unsigned long long>(pictureDigest(filled(16, 10, 0x00010203).pixels)));
            return std::string(hex);
        }());
    EXPECT_EQ(line.size(), std::string("7 0 6.250000 0123456789abcdef 16x10 ").size() + 320);
    std::getline(in, line);
    EXPECT_EQ(line, "7 1 6.500000 0000000000000000 0x0 ");
    std::getline(in, line);
    EXPECT_EQ(line.substr(line.size() - 7), " 15x10 ");
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_EQ(readAll(second), "8 0 7.500000 0000000000000000 0x0 \n");

    PosesLog again;
    again.write(second, "", PosePicture{}, 9, 0, 8.5);
    EXPECT_EQ(readAll(second), "9 0 8.500000 0000000000000000 0x0 \n");
}

TEST_F(PosesLogTest, DumpsThePicturesOfTheRangeBesideTheLog)
{
    const std::string path = (folder_ / "poses.txt").string();
    PosesLog log;
    for (uint64_t vblank : {99u, 100u, 101u})
        for (int32_t index = 0; index <= 2; ++index)
            log.write(path, "100:100", filled(20, 12, 0x00102030u + index), vblank, index, 0.0);
    log.write(path, "100:100", PosePicture{}, 100, 3, 0.0); // not read back: no file

    for (int32_t index = 0; index <= 2; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "pose_f000100_%d.bmp", index);
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(readBmp((folder_ / name).string(), pixels, width, height)) << name;
        EXPECT_EQ(width, 20u);
        EXPECT_EQ(height, 12u);
        EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x00102030u + index);
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_))
        ++files;
    EXPECT_EQ(files, 4u); // the log and the three pictures of vblank 100
}

} // namespace
} // namespace qv
