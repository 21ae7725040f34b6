// The film writer's key frames decoded by the program's own movie decoder (dav1d): every
// sample comes back as it was written while each 8 x 8 block holds at most eight colours per
// plane, and as its nearest kept colour when it holds more.
#include "film_writer.h"
#include "render/movie/movie_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

// 4:2:0 planes, as the program plays them.
FilmPlanes blankPlanes(uint32_t width, uint32_t height, uint32_t depth = 8)
{
    const size_t chroma = size_t(width / 2) * (height / 2);
    return {width,
            height,
            depth,
            false,
            std::vector<uint16_t>(size_t(width) * height),
            std::vector<uint16_t>(chroma),
            std::vector<uint16_t>(chroma)};
}

// The frame's data decoded as the program decodes a pack's frames.
FilmPlanes decoded(const std::vector<uint8_t>& data)
{
    auto codec = makeDav1dCodec();
    std::string reason;
    EXPECT_TRUE(codec->open(reason)) << reason;
    MoviePicture picture;
    EXPECT_TRUE(codec->decode(0, data, picture, reason)) << reason;
    FilmPlanes out = blankPlanes(picture.width, picture.height, picture.depth);
    for (int plane = 0; plane < 3; ++plane) {
        std::vector<uint16_t>& to = plane == 0 ? out.y : plane == 1 ? out.u : out.v;
        const uint32_t w = plane ? picture.chromaWidth : picture.width;
        const uint32_t h = plane ? picture.chromaHeight : picture.height;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(picture.planes[plane]) +
                                 ptrdiff_t(y) * picture.strides[plane];
            for (uint32_t x = 0; x < w; ++x)
                to[size_t(y) * w + x] = picture.depth > 8 ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
        }
    }
    return out;
}

// Each 8 x 8 block (4 x 4 in chroma) filled from a palette of its own of `colours` entries,
// laid out as noise, rows or columns by turns.
FilmPlanes palettePlanes(uint32_t width, uint32_t height, uint32_t colours, uint32_t seed, uint32_t depth = 8)
{
    std::mt19937 random(seed);
    FilmPlanes p = blankPlanes(width, height, depth);
    const uint32_t mask = (1u << depth) - 1;
    uint32_t layout = 0;
    for (uint32_t by = 0; by < height; by += 8)
        for (uint32_t bx = 0; bx < width; bx += 8, ++layout) {
            uint16_t y[8], u[8], v[8];
            for (uint32_t i = 0; i < colours; ++i) {
                y[i] = uint16_t(random() & mask);
                u[i] = i > 0 && random() % 3 == 0 ? u[i - 1] : uint16_t(random() & mask); // shared U, other V
                v[i] = uint16_t(random() & mask);
            }
            auto pick = [&](uint32_t r, uint32_t c) {
                return layout % 3 == 0 ? random() % colours : layout % 3 == 1 ? r % colours : (c / 3) % colours;
            };
            for (uint32_t r = 0; r < 8; ++r)
                for (uint32_t c = 0; c < 8; ++c)
                    p.y[(by + r) * width + bx + c] = y[pick(r, c)];
            for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c) {
                    const size_t at = (by / 2 + r) * (width / 2) + bx / 2 + c;
                    const uint32_t k = pick(r, c);
                    p.u[at] = u[k];
                    p.v[at] = v[k];
                }
        }
    return p;
}

TEST(FilmWriterTest, KeyFramesDecodeToTheSamplesWritten)
{
    struct Case {
        const char* name;
        FilmPlanes planes;
    };
    FilmPlanes two = blankPlanes(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const bool first = x + y < 64;
            two.y[y * 64 + x] = first ? 40 : 200;
            if (x % 2 == 0 && y % 2 == 0) {
                two.u[(y / 2) * 32 + x / 2] = first ? 90 : 160;
                two.v[(y / 2) * 32 + x / 2] = first ? 200 : 60;
            }
        }
    FilmPlanes flat = blankPlanes(64, 128); // one colour a block: each palette gets a second
    std::fill(flat.y.begin(), flat.y.end(), 255);
    std::fill(flat.y.begin(), flat.y.begin() + 64 * 64, 0);
    std::fill(flat.u.begin(), flat.u.end(), 128);
    std::fill(flat.v.begin(), flat.v.end(), 255);
    const Case cases[] = {
        {"two colours across a 64 x 64 picture", two},
        {"flat blocks at the ends of the range", flat},
        {"two colours a block, four superblocks wide", palettePlanes(256, 64, 2, 1)},
        {"five colours a block, three superblocks high", palettePlanes(64, 192, 5, 2)},
        {"eight colours a block, two by two superblocks", palettePlanes(128, 128, 8, 3)},
        {"ten bits", palettePlanes(128, 64, 6, 4, 10)},
        {"one 8 x 8 block", palettePlanes(8, 8, 3, 7)},
        {"a 32 x 32 frame, split with no words above its blocks", palettePlanes(32, 32, 4, 8, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmFrame frame;
        std::string reason;
        ASSERT_TRUE(writeFilmKeyFrame(c.planes, frame, reason)) << reason;
        EXPECT_EQ(frame.blocksApproximated, 0u);
        const FilmPlanes back = decoded(frame.data);
        ASSERT_EQ(back.width, c.planes.width);
        ASSERT_EQ(back.height, c.planes.height);
        EXPECT_EQ(back.y, c.planes.y);
        EXPECT_EQ(back.u, c.planes.u);
        EXPECT_EQ(back.v, c.planes.v);
    }
}

TEST(FilmWriterTest, ABlockOfMoreThanEightColoursKeepsTheCommonestAndWritesTheRestAsTheNearest)
{
    FilmPlanes p = blankPlanes(64, 64);
    std::fill(p.u.begin(), p.u.end(), 128);
    std::fill(p.v.begin(), p.v.end(), 128);
    // The first block: rows 0 to 7 of 10, 20, ... 80 with one sample of 84 and one of 200.
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 8; ++c)
            p.y[r * 64 + c] = uint8_t(10 * (r + 1));
    p.y[7 * 64 + 7] = 84;
    p.y[6 * 64 + 7] = 200;
    FilmFrame frame;
    std::string reason;
    ASSERT_TRUE(writeFilmKeyFrame(p, frame, reason)) << reason;
    EXPECT_EQ(frame.blocksApproximated, 1u);
    const FilmPlanes back = decoded(frame.data);
    ASSERT_EQ(back.y.size(), p.y.size());
    EXPECT_EQ(back.y[7 * 64 + 7], 80) << "84 written as 80, its nearest kept colour";
    EXPECT_EQ(back.y[6 * 64 + 7], 80) << "200 written as the highest kept colour";
    p.y[7 * 64 + 7] = 80;
    p.y[6 * 64 + 7] = 80;
    EXPECT_EQ(back.y, p.y) << "every other sample as written";
}

TEST(FilmWriterTest, RefusesSizesItDoesNotCode)
{
    // A block cut by one of the frame's edges only (24 x 24's, 8 x 16's) takes a word the
    // writer does not write.
    for (const auto& [w, h] :
         {std::pair<uint32_t, uint32_t>{0, 64}, {64, 0}, {96, 64}, {64, 72}, {4160, 64}, {24, 24}, {8, 16}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        FilmFrame frame;
        std::string reason;
        EXPECT_FALSE(writeFilmKeyFrame(blankPlanes(w, h), frame, reason));
        EXPECT_NE(reason.find("multiples of 64 up to 4096, or one square of 8, 16 or 32"), std::string::npos) << reason;
    }
    FilmPlanes twelve = blankPlanes(64, 64, 12);
    FilmFrame frame;
    std::string reason;
    EXPECT_FALSE(writeFilmKeyFrame(twelve, frame, reason));
    EXPECT_EQ(reason, "a film frame of 12 bits is not written: 8 or 10");
    FilmPlanes past = blankPlanes(64, 64);
    past.u[5] = 256;
    EXPECT_FALSE(writeFilmKeyFrame(past, frame, reason));
    EXPECT_EQ(reason, "the film frame holds samples past its 8 bits");
    FilmPlanes shortPlane = blankPlanes(64, 64);
    shortPlane.v.pop_back();
    EXPECT_FALSE(writeFilmKeyFrame(shortPlane, frame, reason));
    EXPECT_EQ(reason, "the film frame's planes do not hold its size");
}

TEST(FilmWriterTest, IvfFramesAreIndexedInOrder)
{
    const std::vector<uint8_t> ivf = writeIvf({{1, 2, 3}, {}, {9}}, 512, 384, 15);
    ASSERT_EQ(ivf.size(), 32u + 3 * 12 + 4);
    EXPECT_EQ(std::string(ivf.begin(), ivf.begin() + 4), "DKIF");
    EXPECT_EQ(std::string(ivf.begin() + 8, ivf.begin() + 12), "AV01");
    EXPECT_EQ(ivf[12] | ivf[13] << 8, 512);
    EXPECT_EQ(ivf[14] | ivf[15] << 8, 384);
    EXPECT_EQ(ivf[24], 3) << "the frame count";
    EXPECT_EQ(ivf[32], 3) << "the first frame's size";
    EXPECT_EQ(ivf[46], 3) << "its last byte";
    EXPECT_EQ(ivf[47], 0) << "the second, empty";
    EXPECT_EQ(ivf[51], 1) << "its number";
    EXPECT_EQ(ivf[59], 1) << "the third frame's size";
    EXPECT_EQ(ivf[71], 9);
}

} // namespace
} // namespace qv
