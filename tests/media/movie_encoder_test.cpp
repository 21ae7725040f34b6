#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "console/mdec.h"
#include "intro_pictures.h"
#include "movie_encoder.h"
#include "movie_file.h"

namespace {

using qv::MoviePicture;

MoviePicture flatPicture(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    MoviePicture picture{width, height, {}};
    for (uint32_t i = 0; i < width * height; ++i)
        picture.rgb.insert(picture.rgb.end(), {r, g, b});
    return picture;
}

// Runs the halfwords through the console's decoder at 24-bit depth and lays the macroblocks
// back out column by column into a picture.
MoviePicture decode(const std::vector<uint32_t>& setup, const std::vector<uint16_t>& halfwords, uint32_t width,
                    uint32_t height)
{
    qv::Mdec mdec;
    for (const uint32_t word : setup)
        mdec.writeCommand(word);
    std::vector<uint16_t> padded = halfwords;
    if (padded.size() % 2)
        padded.push_back(0xFE00);
    mdec.writeCommand(0x20000000 | 2u << 27 | uint32_t(padded.size() / 2));
    for (std::size_t i = 0; i < padded.size(); i += 2)
        mdec.writeCommand(uint32_t(padded[i]) | uint32_t(padded[i + 1]) << 16);
    MoviePicture picture{width, height, std::vector<uint8_t>(std::size_t(width) * height * 3)};
    for (uint32_t mx = 0; mx < width / 16; ++mx) {
        for (uint32_t my = 0; my < height / 16; ++my) {
            uint8_t bytes[768];
            for (uint32_t w = 0; w < 192; ++w) {
                const uint32_t word = mdec.readData();
                for (uint32_t b = 0; b < 4; ++b)
                    bytes[4 * w + b] = uint8_t(word >> (8 * b));
            }
            for (uint32_t y = 0; y < 16; ++y)
                for (uint32_t x = 0; x < 16; ++x)
                    for (uint32_t c = 0; c < 3; ++c)
                        picture.rgb[3 * ((my * 16 + y) * width + mx * 16 + x) + c] = bytes[3 * (y * 16 + x) + c];
        }
    }
    EXPECT_EQ(mdec.currentDecode().macroblocks, uint64_t(width / 16) * (height / 16));
    EXPECT_EQ(mdec.readStatus() >> 31, 1u) << "output left unread";
    return picture;
}

struct Difference {
    double mean = 0;
    int largest = 0;
};

Difference compare(const MoviePicture& a, const MoviePicture& b)
{
    Difference d;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const int delta = std::abs(int(a.rgb[i]) - int(b.rgb[i]));
        d.mean += delta;
        d.largest = std::max(d.largest, delta);
    }
    d.mean /= double(a.rgb.size());
    return d;
}

TEST(MovieEncoderTest, PicturesComeBackThroughTheConsoleDecoder)
{
    struct Case {
        std::string name;
        MoviePicture picture;
        uint32_t scale;
        double meanLimit;
        int largestLimit;
    };
    const Case cases[] = {
        {"grey", flatPicture(32, 16, 128, 128, 128), 1, 0.5, 1},
        {"orange", flatPicture(16, 32, 230, 120, 20), 4, 2.0, 4},
        {"black", flatPicture(16, 16, 0, 0, 0), 2, 2.0, 4},
        {"white", flatPicture(16, 16, 255, 255, 255), 2, 2.0, 4},
        {"intro first", qv::introPicture(0, 8, 128, 96), 1, 3.0, 255},
        {"intro last, coarse", qv::introPicture(7, 8, 128, 96), 8, 6.0, 255},
    };
    const qv::MovieTables tables = qv::movieTables();
    const std::vector<uint32_t> setup = qv::movieSetupWords(tables);
    for (const Case& c : cases) {
        const std::vector<uint16_t> words = qv::encodeMacroblocks(c.picture, tables, c.scale);
        const Difference d = compare(c.picture, decode(setup, words, c.picture.width, c.picture.height));
        EXPECT_LE(d.mean, c.meanLimit) << c.name;
        EXPECT_LE(d.largest, c.largestLimit) << c.name;
    }
}

TEST(MovieEncoderTest, CoarserScalesTakeFewerWords)
{
    const MoviePicture picture = qv::introPicture(3, 8, 128, 96);
    const qv::MovieTables tables = qv::movieTables();
    std::size_t previous = SIZE_MAX;
    for (uint32_t scale : {1u, 2u, 8u, 32u}) {
        const std::size_t size = qv::encodeMacroblocks(picture, tables, scale).size();
        EXPECT_LT(size, previous) << "scale " << scale;
        previous = size;
    }
    // Never fewer than a DC word and an end code for each of the 48 macroblocks' six blocks.
    EXPECT_GE(previous, 48u * 6 * 2);
}

TEST(MovieEncoderTest, BlocksAreDcWordsRunsAndEndCodes)
{
    const qv::MovieTables tables = qv::movieTables();
    // A flat block: only its DC word (the sum / 8 scaled by the DC table entry) and the end code.
    double flat[64];
    std::fill(std::begin(flat), std::end(flat), 40.0);
    std::vector<uint16_t> out;
    qv::encodeBlock(flat, tables.luminance, 5, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], uint16_t(5 << 10 | (320 / tables.luminance[0])));
    EXPECT_EQ(out[1], 0xFE00);

    // A single horizontal frequency 1 (zig-zag position 1) and a single vertical frequency 2
    // (position 3): a zero run of 0, then of 2 after the DC word.
    struct Case {
        uint32_t u, v, run;
    };
    for (const Case c : {Case{1, 0, 0}, Case{0, 2, 2}, Case{2, 2, 11}}) {
        double samples[64];
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                samples[y * 8 + x] = 60.0 * std::cos((2 * x + 1) * c.u * 3.14159265358979 / 16) *
                                     std::cos((2 * y + 1) * c.v * 3.14159265358979 / 16);
        out.clear();
        qv::encodeBlock(samples, tables.luminance, 1, out);
        ASSERT_EQ(out.size(), 3u) << c.u << "," << c.v;
        EXPECT_EQ(out[0], uint16_t(1 << 10)) << "no DC";
        EXPECT_EQ(out[1] >> 10, c.run) << c.u << "," << c.v;
        EXPECT_NE(out[1] & 0x3FF, 0u);
        EXPECT_EQ(out[2], 0xFE00);
    }
}

uint32_t le(const std::vector<uint8_t>& bytes, std::size_t at, uint32_t size)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < size; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

TEST(MovieFileTest, SectorsCarryTheSetupAndEachFrameInWholeDmaBlocks)
{
    const qv::MovieTables tables = qv::movieTables();
    const std::vector<uint32_t> setup = qv::movieSetupWords(tables);
    std::vector<qv::MovieFrame> frames;
    for (uint32_t f = 0; f < 3; ++f)
        frames.push_back({qv::encodeMacroblocks(qv::introPicture(f, 3, 64, 48), tables, 1 + 4 * f)});
    const std::vector<uint8_t> file = qv::writeMovieFile(setup, frames, 64, 48, 1);
    ASSERT_EQ(file.size() % qv::movie::sectorSize, 0u);

    // Walk the sectors as the title does, gathering each unit's payload words.
    std::vector<std::vector<uint32_t>> units;
    for (std::size_t at = 0; at < file.size(); at += qv::movie::sectorSize) {
        ASSERT_EQ(le(file, at, 2), qv::movie::magic);
        const uint32_t kind = le(file, at + 2, 2), index = le(file, at + 4, 2), count = le(file, at + 6, 2);
        const uint32_t frame = le(file, at + 8, 4), words = le(file, at + 12, 4);
        EXPECT_EQ(kind, units.empty() ? qv::movie::setupKind : qv::movie::frameKind);
        EXPECT_EQ(le(file, at + 16, 2), 64u);
        EXPECT_EQ(le(file, at + 18, 2), 48u);
        if (index == 0)
            units.emplace_back();
        EXPECT_EQ(frame, units.size() == 1 ? 0 : units.size() - 2);
        ASSERT_LT(index, count);
        for (uint32_t i = 0; i < qv::movie::payloadSize / 4 && units.back().size() < words; ++i)
            units.back().push_back(le(file, at + qv::movie::headerSize + 4 * i, 4));
    }
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0], setup);
    for (uint32_t f = 0; f < 3; ++f) {
        const std::vector<uint32_t>& words = units[f + 1];
        EXPECT_EQ(words.size() % qv::movie::blockWords, 0u);
        std::vector<uint16_t> halves;
        for (const uint32_t w : words)
            halves.insert(halves.end(), {uint16_t(w), uint16_t(w >> 16)});
        ASSERT_GE(halves.size(), frames[f].halfwords.size());
        EXPECT_TRUE(std::equal(frames[f].halfwords.begin(), frames[f].halfwords.end(), halves.begin()));
        EXPECT_TRUE(std::all_of(halves.begin() + long(frames[f].halfwords.size()), halves.end(),
                                [](uint16_t h) { return h == 0xFE00; }));
        // The padding is skipped by the decoder: the frame still decodes whole.
        const Difference d = compare(qv::introPicture(f, 3, 64, 48), decode(setup, halves, 64, 48));
        EXPECT_LE(d.mean, 8.0) << "frame " << f;
    }
}

} // namespace
