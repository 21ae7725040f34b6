#include "fixture_files.h"
#include "formats/deflate.h"
#include "formats/inflate.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

std::vector<uint8_t> picture(uint32_t w, uint32_t h, uint32_t channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * h * channels);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t((i / channels % w) * 3 + (rng() % 4));
    return px;
}

std::vector<uint8_t> asRgba(const std::vector<uint8_t>& px, uint32_t channels)
{
    if (channels == 4)
        return px;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < px.size(); i += 3)
        out.insert(out.end(), {px[i], px[i + 1], px[i + 2], 255});
    return out;
}

std::vector<uint8_t> encoded(const uint8_t* px, uint32_t w, uint32_t h, uint32_t channels, bool compress)
{
    std::string bytes;
    EXPECT_TRUE(encodePng(px, w, h, channels, compress, bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The IDAT payload of a file our writer made (it writes exactly one).
std::vector<uint8_t> idatOf(const std::vector<uint8_t>& file)
{
    size_t at = 8 + 25;
    uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    return std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length);
}

TEST(PngWriterTest, PythonZlibReadsBothModesBack)
{
    test::TempFolder folder("png_writer");
    for (uint32_t channels : {3u, 4u}) {
        for (bool compress : {true, false}) {
            SCOPED_TRACE(std::to_string(channels) + (compress ? " compressed" : " stored"));
            const uint32_t w = 67, h = 45;
            auto px = picture(w, h, channels, channels * 2 + compress);
            std::string path = folder / "out.png";
            auto file = encoded(px.data(), w, h, channels, compress);
            test::writeBytes(path, file);
            ASSERT_TRUE(test::runImageFixtures("check '" + path + "' '" + (folder / "out.rgba") + "'"));
            EXPECT_EQ(test::fileBytes(folder / "out.rgba"), asRgba(px, channels));

            std::vector<uint8_t> rgba;
            uint32_t rw = 0, rh = 0;
            std::string error;
            ASSERT_TRUE(readPng(file, path, rgba, rw, rh, &error)) << error;
            EXPECT_EQ(rgba, asRgba(px, channels));
            EXPECT_EQ(file[8 + 8 + 9], channels == 4 ? 6 : 2); // IHDR colour type
        }
    }
}

TEST(PngWriterTest, SinglePixelIsFiveFixedLiterals)
{
    const uint8_t px[4] = {200, 1, 2, 3};
    auto idat = idatOf(encoded(px, 1, 1, 4, true));
    ASSERT_EQ(idat[0], 0x78);
    ASSERT_EQ(idat[1], 0x01);
    InflateStream s;
    s.input = idat.data() + 2;
    s.size = idat.size() - 2;
    s.outputLimit = 99;
    std::vector<uint8_t> rows;
    ASSERT_TRUE(inflate(s, rows));
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 200, 1, 2, 3}));
    EXPECT_EQ(idat[2] & 7, 3) << "final flag and fixed codes";
    EXPECT_EQ(s.position, idat.size() - 2 - 4);
}

TEST(PngWriterTest, StoredModeCutsBlocksAt65535)
{
    const uint32_t w = 200, h = 150; // 120150 scanline bytes: two blocks
    auto px = picture(w, h, 4, 5);
    auto idat = idatOf(encoded(px.data(), w, h, 4, false));
    size_t at = 2, total = 0;
    std::vector<int> finals;
    while (at + 5 <= idat.size() - 4) {
        uint32_t len = idat[at + 1] | (idat[at + 2] << 8);
        uint32_t nlen = idat[at + 3] | (idat[at + 4] << 8);
        EXPECT_EQ(nlen, len ^ 0xFFFFu);
        finals.push_back(idat[at]);
        total += len;
        at += 5 + len;
    }
    EXPECT_EQ(finals, (std::vector<int>{0, 1}));
    EXPECT_EQ(total, size_t(h) * (1 + w * 4));
}

TEST(PngWriterTest, RefusesOtherChannelCounts)
{
    const uint8_t px[4] = {};
    std::string bytes;
    EXPECT_FALSE(encodePng(px, 1, 1, 2, true, bytes));
    EXPECT_FALSE(encodePng(px, 1, 1, 1, false, bytes));
}

TEST(DeflateTest, RunOfEqualBytesIsLiteralThenTwoMatches)
{
    std::vector<uint8_t> input(300, 'q'), out, expected;
    deflate(input, out);
    DeflateWriter w;
    w.out = &expected;
    w.putBits(1, 1), w.putBits(1, 2);
    w.putCode(0x30 + 'q', 8);
    w.putCode(0xC0 + 285 - 280, 8), w.putCode(0, 5);                 // 258 at distance 1
    w.putCode(273 - 256, 7), w.putBits(41 - 35, 3), w.putCode(0, 5); // 41 at distance 1
    w.putCode(0, 7);
    if (w.bitCount)
        expected.push_back(uint8_t(w.bitBuffer));
    EXPECT_EQ(out, expected);
}

TEST(DeflateTest, RoundTripsThroughInflate)
{
    std::mt19937 rng(3);
    for (size_t n : {0u, 1u, 2u, 3u, 1000u, 70000u}) {
        std::vector<uint8_t> input(n);
        for (auto& b : input)
            b = uint8_t("abcab"[rng() % 5] + (rng() % 50 == 0 ? rng() % 100 : 0));
        std::vector<uint8_t> packed, back;
        deflate(input, packed);
        InflateStream s;
        s.input = packed.data();
        s.size = packed.size();
        // The limit also binds the end-of-block code, so allow one more.
        s.outputLimit = n + 1;
        ASSERT_TRUE(inflate(s, back)) << n;
        EXPECT_EQ(back, input);
        EXPECT_EQ(s.position, packed.size());
    }
}

} // namespace
} // namespace qv
