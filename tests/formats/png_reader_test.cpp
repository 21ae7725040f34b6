#include "fixture_files.h"
#include "formats/adler32.h"
#include "formats/crc32.h"
#include "formats/deflate.h"
#include "formats/png_reader.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(uint8_t(x >> s));
}

void addChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data)
{
    put32(file, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    put32(file, ~crc32(body.data(), body.size(), 0xFFFFFFFFu));
}

std::vector<uint8_t> ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0)
{
    std::vector<uint8_t> d;
    put32(d, w);
    put32(d, h);
    d.insert(d.end(), {depth, colour, 0, 0, interlace});
    return d;
}

std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& rows, bool withAdler = true)
{
    std::vector<uint8_t> z = {0x78, 0x01};
    deflate(rows, z);
    if (withAdler)
        put32(z, adler32(rows.data(), rows.size()));
    return z;
}

const std::vector<uint8_t>& twoByTwoRows()
{
    static const std::vector<uint8_t> rows = {0, 10, 20, 0, 30, 40};
    return rows;
}

struct PngParts {
    std::vector<uint8_t> header = ihdr(2, 2, 8, 0);
    std::vector<uint8_t> plte, trns;
    std::vector<uint8_t> data = zlibOf(twoByTwoRows());

    std::vector<uint8_t> file() const
    {
        std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        addChunk(f, "IHDR", header);
        if (!plte.empty())
            addChunk(f, "PLTE", plte);
        if (!trns.empty())
            addChunk(f, "tRNS", trns);
        addChunk(f, "tEXt", {'a', 0, 'b'});
        addChunk(f, "IDAT", data);
        addChunk(f, "IEND", {});
        return f;
    }
};

std::string refusal(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> rgba;
    uint32_t w = 7, h = 7;
    std::string error;
    if (readPng(file, "pic.png", rgba, w, h, &error))
        return "read";
    EXPECT_EQ(w, 7u);
    return error;
}

TEST(PngReaderTest, PeerFilesOfEveryColourTypeAndFilter)
{
    test::TempFolder folder("png_peer");
    ASSERT_TRUE(test::runImageFixtures("png " + folder.root().string()));
    int count = 0;
    for (int colour : {0, 2, 3, 4, 6}) {
        for (const char* filter : {"f0", "f1", "f2", "f3", "f4", "mixed"}) {
            std::string stem = folder / ("c" + std::to_string(colour) + "_" + filter);
            SCOPED_TRACE(stem);
            std::vector<uint8_t> rgba;
            uint32_t w = 0, h = 0;
            std::string error;
            ASSERT_TRUE(readPngFile(stem + ".png", rgba, w, h, &error)) << error;
            EXPECT_EQ(w, 23u);
            EXPECT_EQ(h, 17u);
            EXPECT_EQ(rgba, test::fileBytes(stem + ".rgba"));
            ++count;
        }
    }
    EXPECT_EQ(count, 30);
}

TEST(PngReaderTest, RefusalsNameTheFileAndTheFault)
{
    PngParts good;
    EXPECT_EQ(refusal(good.file()), "read");

    auto cutAt = [&](size_t n) {
        auto f = good.file();
        f.resize(n);
        return f;
    };
    auto withParts = [&](auto change) {
        PngParts p;
        change(p);
        return p.file();
    };
    auto badAncillaryCrc = good.file();
    badAncillaryCrc[8 + 25 + 8] ^= 1; // the tEXt chunk's data

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* sentence;
    } cases[] = {
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "not a PNG"},
        {"signature only", cutAt(19), "no IEND"},
        {"cut after IHDR", cutAt(8 + 25 + 5), "no IEND"},
        {"cut inside a chunk", cutAt(8 + 25 + 14), "a chunk runs past the end"},
        {"ancillary CRC", badAncillaryCrc, "a chunk's CRC is wrong"},
        {"zero width", withParts([](PngParts& p) { p.header = ihdr(0, 2, 8, 0); }), "no size, or too large"},
        {"too tall", withParts([](PngParts& p) { p.header = ihdr(2, 32769, 8, 0); }), "no size, or too large"},
        {"no IHDR", withParts([](PngParts& p) {
             p.header = {1, 2, 3};
         }),
         "no size, or too large"},
        {"16 bits", withParts([](PngParts& p) { p.header = ihdr(2, 2, 16, 0); }), "only 8 bits a channel are read"},
        {"interlaced", withParts([](PngParts& p) { p.header = ihdr(2, 2, 8, 0, 1); }), "interlaced PNGs are not read"},
        {"colour 5", withParts([](PngParts& p) { p.header = ihdr(2, 2, 8, 5); }), "an unknown colour type"},
        {"no palette", withParts([](PngParts& p) { p.header = ihdr(2, 2, 8, 3); }), "a palette image with no palette"},
        {"tiny data", withParts([](PngParts& p) {
             p.data = {0x78, 0x01, 3, 0, 0};
         }),
         "no image data"},
        {"zlib check", withParts([](PngParts& p) { p.data[1] = 0x02; }), "not a zlib stream PNG allows"},
        {"dictionary", withParts([](PngParts& p) { p.data[0] = 0x78, p.data[1] = 0x20; }),
         "not a zlib stream PNG allows"},
        {"bad deflate", withParts([](PngParts& p) { p.data = {0x78, 0x01, 0x07, 0, 0, 0, 0, 0}; }),
         "the image data does not inflate"},
        {"short", withParts([](PngParts& p) {
             p.data = zlibOf({0, 10, 20, 0});
         }),
         "the image data is short"},
        {"huge claim", withParts([](PngParts& p) { p.header = ihdr(32768, 32768, 8, 6); }), "the image data is short"},
        {"adler", withParts([](PngParts& p) { p.data.back() ^= 1; }), "the image data's Adler-32 is wrong"},
        {"filter 5", withParts([](PngParts& p) {
             p.data = zlibOf({5, 10, 20, 0, 30, 40});
         }),
         "an unknown filter"},
        {"past palette", withParts([](PngParts& p) {
             p.header = ihdr(2, 1, 8, 3);
             p.plte = {1, 2, 3, 4};
             p.data = zlibOf({0, 0, 1});
         }),
         "an index past the palette"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.file), std::string("pic.png: ") + c.sentence) << c.what;
}

TEST(PngReaderTest, TransparencyPaletteAndChecksumRules)
{
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    PngParts palette;
    palette.header = ihdr(2, 1, 8, 3);
    palette.plte = {1, 2, 3, 4}; // index 0 is inside, index 1 is not
    palette.data = zlibOf({0, 0, 0});
    ASSERT_TRUE(readPng(palette.file(), "p", rgba, w, h, nullptr));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255}));

    PngParts grey;
    grey.trns = {0, 20};
    ASSERT_TRUE(readPng(grey.file(), "g", rgba, w, h, nullptr));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{10, 10, 10, 255, 20, 20, 20, 0, 30, 30, 30, 255, 40, 40, 40, 255}));

    PngParts noAdler;
    noAdler.data = zlibOf({0, 10, 20, 2, 1, 1}, false); // Up filter on the second row
    ASSERT_TRUE(readPng(noAdler.file(), "n", rgba, w, h, nullptr));
    EXPECT_EQ(rgba[8], 11);
    EXPECT_EQ(rgba[12], 21);

    // Paeth on the first row acts as Sub, on a row's first pixel as Up.
    PngParts paeth;
    paeth.data = zlibOf({4, 10, 5, 4, 3, 7});
    ASSERT_TRUE(readPng(paeth.file(), "paeth", rgba, w, h, nullptr));
    EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[4], rgba[8], rgba[12]}), (std::vector<uint8_t>{10, 15, 13, 22}));

    PngParts wide;
    wide.header = ihdr(32768, 1, 8, 0);
    wide.data = zlibOf(std::vector<uint8_t>(32769, 0));
    ASSERT_TRUE(readPng(wide.file(), "wide", rgba, w, h, nullptr));
    EXPECT_EQ(w, 32768u);
}

TEST(PngReaderTest, SplitImageDataAndMissingFile)
{
    PngParts parts;
    auto whole = parts.file();
    // Split the image data into two IDAT chunks with another chunk between them.
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    addChunk(f, "IHDR", parts.header);
    addChunk(f, "IDAT", std::vector<uint8_t>(parts.data.begin(), parts.data.begin() + 3));
    addChunk(f, "zzZz", {9});
    addChunk(f, "IDAT", std::vector<uint8_t>(parts.data.begin() + 3, parts.data.end()));
    addChunk(f, "IEND", {});
    std::vector<uint8_t> a, b;
    uint32_t w, h;
    ASSERT_TRUE(readPng(f, "split", a, w, h, nullptr));
    ASSERT_TRUE(readPng(whole, "whole", b, w, h, nullptr));
    EXPECT_EQ(a, b);

    std::string error;
    EXPECT_FALSE(readPngFile("/nonexistent/x.png", a, w, h, &error));
    EXPECT_EQ(error, "cannot open /nonexistent/x.png");
}

// A file small enough to read can declare a picture that would take gigabytes to decode: the
// reader refuses any picture of more than its budget of decoded bytes before it reserves
// anything. The image data here is long enough to pass the short-data check and does not
// inflate, so a picture within the budget gets as far as inflating it.
TEST(PngReaderTest, APictureOverTheDecodedBudgetIsRefusedBeforeDecoding)
{
    const struct {
        uint32_t width, height;
        uint8_t colour;
        const char* sentence;
    } cases[] = {
        {8192, 8192, 6, "the image data does not inflate"},
        {8193, 8192, 6, "too large to decode: over 256 MiB of pixels"},
        {16384, 16384, 0, "too large to decode: over 256 MiB of pixels"},
        {32768, 32768, 0, "too large to decode: over 256 MiB of pixels"},
    };
    for (const auto& c : cases) {
        PngParts parts;
        parts.header = ihdr(c.width, c.height, 8, c.colour);
        parts.data.assign(1 << 20, 0);
        parts.data[0] = 0x78, parts.data[1] = 0x01;
        EXPECT_EQ(refusal(parts.file()), std::string("pic.png: ") + c.sentence) << c.width << "x" << c.height;
    }
}

} // namespace
} // namespace qv
