#include "render/image/picture_file.h"

#include "formats/png_reader.h"
#include "platform/fake_os.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

uint32_t le32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

TEST(PictureFileTest, FormatFollowsTheName)
{
    test::TempFolder folder;
    const std::vector<uint32_t> pixels = {0xFF102030, 0x00405060};
    std::string reason;
    const struct {
        const char* name;
        bool png;
    } cases[] = {{"a.png", true},      {"a.PNG", true}, {"a.pNg", true}, {"png", false},
                 {"a.png.bmp", false}, {"apng", false}, {"a.bmp", false}};
    for (const auto& c : cases) {
        const std::string path = folder.path(c.name);
        ASSERT_TRUE(writePicture(path, pixels, 2, 1, 24, reason)) << c.name << ": " << reason;
        const std::string bytes = folder.read(c.name);
        EXPECT_EQ(bytes.substr(0, 4) == "\x89PNG", c.png) << c.name;
        EXPECT_EQ(bytes.substr(0, 2) == "BM", !c.png) << c.name;
    }
    EXPECT_FALSE(writePicture(folder.path("no/folder/a.bmp"), pixels, 2, 1, 24, reason));
    EXPECT_EQ(reason,
              "the file \"" + folder.path("no/folder/a.bmp") + "\" could not be made (No such file or directory)");
    EXPECT_FALSE(writePicture(folder.path("a.bmp"), pixels, 2, 2, 24, reason));
    EXPECT_EQ(reason, "the picture has fewer pixels than its sides say");
}

TEST(PictureFileTest, BmpRowsTopFirstWithPaddingAndAlphaAsAsked)
{
    test::TempFolder folder;
    // Three pixels wide, two rows: the top row red-ish, the bottom blue-ish.
    const std::vector<uint32_t> pixels = {0xAA112233, 0xAA112233, 0xAA112233, 0xBB445566, 0xBB445566, 0xBB445566};
    std::string reason;
    const struct {
        int bits;
        uint32_t stride;
    } cases[] = {{24, 12}, {32, 12}};
    for (const auto& c : cases) {
        const std::string path = folder.path("p.bmp");
        ASSERT_TRUE(writePicture(path, pixels, 3, 2, c.bits, reason)) << reason;
        const std::string bytes = folder.read("p.bmp");
        ASSERT_EQ(bytes.size(), 54u + c.stride * 2);
        EXPECT_EQ(le32(bytes, 2), 54u + c.stride * 2);
        EXPECT_EQ(int32_t(le32(bytes, 22)), -2);
        EXPECT_EQ(uint8_t(bytes[28]), c.bits == 32 ? 32 : 24);
        EXPECT_EQ(bytes.substr(54, 3), "\x33\x22\x11") << "the top row first, blue green red";
        if (c.bits == 32) {
            EXPECT_EQ(uint8_t(bytes[57]), 0xAA);
        } else {
            EXPECT_EQ(bytes.substr(54 + 9, 3), std::string(3, '\0')) << "padding";
            EXPECT_EQ(bytes.find('\xAA'), std::string::npos) << "no alpha in 24 bits";
        }
    }
    ASSERT_TRUE(writePicture(folder.path("empty.bmp"), pixels, 0, 0, 24, reason)) << reason;
    EXPECT_EQ(folder.read("empty.bmp").size(), 54u);
}

TEST(PictureFileTest, TheBmpFileByteForByte)
{
    // Two pixels wide, two rows, 24 bits: an 8-byte stride of 6 pixel bytes and 2 zero bytes.
    const std::vector<uint32_t> pixels = {0xFF0000FF, 0x80FF0000, 0x0000FF00, 0xFFFFFFFF};
    std::string bytes, reason;
    ASSERT_TRUE(encodePicture("p.bmp", pixels, 2, 2, 24, bytes, reason)) << reason;
    const uint8_t golden[] = {
        'B',  'M',  70, 0,    0,    0,    0, 0, 0,    0,    54,   0,    0, 0, // file header: size 70, pixels at 54
        40,   0,    0,  0,    2,    0,    0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, // 2 wide, -2 high, 24 bits
        0,    0,    0,  0,    16,   0,    0, 0, 0,    0,    0,    0,    0, 0, 0,  0,
        0,    0,    0,  0,    0,    0,    0, 0, // no compression, 16 pixel bytes
        0xFF, 0,    0,  0,    0,    0xFF, 0, 0, // top row: blue, red, padding
        0,    0xFF, 0,  0xFF, 0xFF, 0xFF, 0, 0, // bottom row: green, white, padding
    };
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(golden), sizeof golden));
}

TEST(PictureFileTest, PngReadsBackAsTheWordsWithAlphaOnlyWhenAsked)
{
    test::TempFolder folder;
    std::vector<uint32_t> pixels(5 * 3);
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (0x11 * i) << 24 | ((0x0F0301 * (i + 1)) & 0xFFFFFF);
    std::string reason;
    for (int bits : {24, 32}) {
        const std::string path = folder.path("p.png");
        ASSERT_TRUE(writePicture(path, pixels, 5, 3, bits, reason)) << reason;
        // Colour type: RGB for 24 bits, RGBA for 32.
        EXPECT_EQ(uint8_t(folder.read("p.png")[25]), bits == 32 ? 6 : 2);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(readPngFile(path, rgba, width, height, &error)) << error;
        ASSERT_EQ(width, 5u);
        ASSERT_EQ(height, 3u);
        for (uint32_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i];
            const uint32_t alpha = bits == 32 ? p >> 24 : 0xFF;
            EXPECT_EQ(uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2], p & 0xFFFFFF);
            EXPECT_EQ(rgba[4 * i + 3], alpha) << bits << " bits, pixel " << i;
        }
    }
    EXPECT_FALSE(writePicture(folder.path("no/folder/a.png"), pixels, 5, 3, 24, reason));
}

TEST(PictureFileTest, RawPngBytesRefuseOtherChannelCountsAndUnwritablePaths)
{
    test::TempFolder folder;
    const uint8_t px[4] = {};
    EXPECT_TRUE(writePng(folder.path("one.png"), px, 1, 1, 4, true));
    EXPECT_FALSE(writePng(folder.path("two.png"), px, 1, 1, 2, true));
    EXPECT_FALSE(std::filesystem::exists(folder.path("two.png")));
    EXPECT_FALSE(writePng(folder.path("no/such/folder.png"), px, 1, 1, 4, true));
}

// A full disk: every write and the close are checked, the failure is reported and no file
// is left, neither a cut one under the name nor its temporary.
TEST(PictureFileTest, AWriteToAFullDeviceFailsAndLeavesNoFile)
{
    test::TempFolder folder;
    const std::vector<uint32_t> pixels(640 * 480, 0x00336699);
    for (const char* name : {"shot.bmp", "shot.png"}) {
        plat::FakeOs fake(folder.root());
        plat::ScopedOs installed(fake);
        fake.failNext(plat::FakeOs::Step::fullDevice);
        std::string reason;
        EXPECT_FALSE(writePicture(folder.path(name), pixels, 640, 480, 24, reason)) << name;
        EXPECT_EQ(reason, "the file \"" + folder.path(name) + "\" could not be written (No space left on device)");
        EXPECT_TRUE(std::filesystem::is_empty(folder.root())) << name;
    }
}

// A writer killed at any moment leaves the earlier whole picture or none under the name,
// never a torn or empty one; what a kill cuts short is only a temporary.
TEST(PictureFileTest, AWriterKilledAtAnyMomentLeavesOnlyWholeFiles)
{
    test::TempFolder folder;
    const std::string path = folder.path("shot.bmp");
    std::vector<uint32_t> pixels(640 * 480);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    std::string whole;
    std::string reason;
    ASSERT_TRUE(encodePicture(path, pixels, 640, 480, 24, whole, reason)) << reason;
    // Kills fall anywhere within about two writes.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(writePicture(path, pixels, 640, 480, 24, reason)) << reason;
    const auto write = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::filesystem::remove(path);
    std::mt19937 random(12345);
    uint32_t cutShort = 0;
    uint32_t whileReplacing = 0;
    // A loaded machine may start the writer late enough that many kills fall before it
    // writes; the rounds go on until both kinds of kill were seen.
    for (int round = 0; round < 100 || ((cutShort == 0 || whileReplacing == 0) && round < 2000); ++round) {
        const bool existed = std::filesystem::exists(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string ignored;
            for (;;)
                static_cast<void>(writePicture(path, pixels, 640, 480, 24, ignored));
        }
        ::usleep(useconds_t(random() % (2 * uint64_t(write.count()) + 1)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        if (std::filesystem::exists(path)) {
            ASSERT_EQ(folder.read("shot.bmp"), whole) << "round " << round << ": a torn or empty picture";
            whileReplacing += existed ? 1 : 0;
        }
        // The temporary a kill left is found as stale and removed.
        cutShort += plat::removeStaleTemporaries(folder.root(), "shot.bmp");
        for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
            EXPECT_EQ(entry.path().filename(), "shot.bmp");
    }
    EXPECT_GT(cutShort, 0u) << "no kill fell inside a write";
    EXPECT_GT(whileReplacing, 0u) << "no kill fell while a picture was there";
}

} // namespace
} // namespace qv
