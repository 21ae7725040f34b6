#include "render/pictures/block_decoder.h"
#include "render/pictures/block_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace qv {
namespace {

using Picture = std::vector<uint8_t>;

Picture makePicture(uint32_t w, uint32_t h, const std::function<void(uint32_t, uint32_t, uint8_t*)>& texel)
{
    Picture px(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            texel(x, y, px.data() + (size_t(y) * w + x) * 4);
    return px;
}

Picture gradient(uint32_t w, uint32_t h)
{
    return makePicture(w, h, [&](uint32_t x, uint32_t y, uint8_t* t) {
        t[0] = uint8_t(x * 255 / (w - 1));
        t[1] = uint8_t(y * 255 / (h - 1));
        t[2] = uint8_t((x + y) * 255 / (w + h - 2));
        t[3] = 255;
    });
}

// One ramp along x in every colour channel, as a shaded surface gives: one line in colour space.
Picture ramp(uint32_t w, uint32_t h)
{
    return makePicture(w, h, [&](uint32_t x, uint32_t, uint8_t* t) {
        t[0] = uint8_t(x * 255 / (w - 1));
        t[1] = uint8_t(40 + x * 150 / (w - 1));
        t[2] = uint8_t(200 - x * 180 / (w - 1));
        t[3] = 255;
    });
}

Picture noise(uint32_t w, uint32_t h)
{
    std::mt19937 rng(7);
    return makePicture(w, h, [&](uint32_t, uint32_t, uint8_t* t) {
        for (int c = 0; c < 4; ++c)
            t[c] = uint8_t(rng());
    });
}

Picture flat(uint32_t w, uint32_t h)
{
    return makePicture(w, h, [](uint32_t, uint32_t, uint8_t* t) { t[0] = 200, t[1] = 100, t[2] = 40, t[3] = 254; });
}

// An opaque disc on a transparent ground: alpha steps from 0 to 255 inside blocks.
Picture alphaEdges(uint32_t w, uint32_t h)
{
    return makePicture(w, h, [&](uint32_t x, uint32_t y, uint8_t* t) {
        const bool inside = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) < w / 3.0;
        t[0] = 230, t[1] = 120, t[2] = 20, t[3] = inside ? 255 : 0;
    });
}

struct Difference {
    int largest = 0;
    double rms = 0;
};

Difference compare(const Picture& a, const Picture& b, int channels)
{
    Difference d;
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (int(i % 4) >= channels)
            continue;
        const int e = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, e);
        sum += double(e) * e;
        ++count;
    }
    d.rms = std::sqrt(sum / double(count));
    return d;
}

struct EncodeCase {
    const char* name;
    Picture (*make)(uint32_t, uint32_t);
    bool twoChannel;
    int largest;
    double rms;
};

class BlockEncoderPictureTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(BlockEncoderPictureTest, DecodesWithinItsBounds)
{
    const EncodeCase& c = GetParam();
    const uint32_t w = 32, h = 24;
    const Picture source = c.make(w, h);
    const std::vector<uint8_t> blocks = encodeImageBlocks(source.data(), w, h, c.twoChannel, 1);
    ASSERT_EQ(blocks.size(), size_t(8 * 6 * 16));
    const Picture decoded = test::decodeBlocks(blocks, w, h, c.twoChannel);
    const Difference d = compare(source, decoded, c.twoChannel ? 2 : 4);
    EXPECT_LE(d.largest, c.largest) << c.name;
    EXPECT_LE(d.rms, c.rms) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BlockEncoderPictureTest,
    testing::Values(EncodeCase{"bc7 ramp", ramp, false, 2, 1.0}, EncodeCase{"bc7 gradient", gradient, false, 24, 7.0},
                    EncodeCase{"bc7 noise", noise, false, 200, 70.0}, EncodeCase{"bc7 flat", flat, false, 0, 0.0},
                    EncodeCase{"bc7 alpha edges", alphaEdges, false, 2, 0.6},
                    EncodeCase{"bc5 gradient", gradient, true, 4, 2.0}, EncodeCase{"bc5 noise", noise, true, 20, 10.0},
                    EncodeCase{"bc5 flat", flat, true, 0, 0.0}, EncodeCase{"bc5 alpha edges", alphaEdges, true, 0, 0.0},
                    EncodeCase{"bc5 ramp", ramp, true, 4, 1.5}),
    [](const testing::TestParamInfo<EncodeCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(BlockEncoderTest, FlatBlocksOfOneParityAreExactAndOthersWithinOne)
{
    struct Case {
        uint8_t colour[4];
        int largest;
    };
    const Case cases[] = {{{0, 0, 0, 0}, 0},       {{255, 255, 255, 255}, 0}, {{200, 100, 40, 254}, 0},
                          {{201, 99, 41, 255}, 0}, {{200, 101, 40, 255}, 1},  {{7, 8, 9, 10}, 1}};
    for (const Case& c : cases) {
        uint8_t texels[64];
        for (int k = 0; k < 16; ++k)
            std::copy(c.colour, c.colour + 4, texels + k * 4);
        const auto block = encodeBc7Block(texels);
        const auto decoded = test::decodeBc7Mode6(block.data());
        int largest = 0;
        for (int i = 0; i < 64; ++i)
            largest = std::max(largest, std::abs(int(decoded[i]) - int(texels[i])));
        EXPECT_LE(largest, c.largest) << int(c.colour[0]) << "," << int(c.colour[1]);
        // Every texel of a flat block takes one index.
        for (int k = 1; k < 16; ++k)
            EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + k * 4, decoded.begin() + k * 4 + 4),
                      std::vector<uint8_t>(decoded.begin(), decoded.begin() + 4));
    }
}

TEST(BlockEncoderTest, Bc7BlocksOfNoiseBeatTheirMeanColour)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        uint8_t texels[64];
        for (uint8_t& t : texels)
            t = uint8_t(rng());
        const auto block = encodeBc7Block(texels);
        EXPECT_EQ(block[0] & 0x7F, 0x40);
        const auto decoded = test::decodeBc7Mode6(block.data());
        double mean[4] = {};
        for (int k = 0; k < 64; ++k)
            mean[k % 4] += texels[k] / 16.0;
        double spread = 0, error = 0;
        for (int k = 0; k < 64; ++k) {
            spread += (texels[k] - mean[k % 4]) * (texels[k] - mean[k % 4]);
            error += double(decoded[k] - texels[k]) * (decoded[k] - texels[k]);
        }
        EXPECT_LT(error, spread) << trial;
    }
}

TEST(BlockEncoderTest, VectorAndScalarPaletteSearchesAgree)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 500; ++trial) {
        uint8_t texels[64];
        for (uint8_t& t : texels)
            t = uint8_t(trial % 5 == 0 ? 255 * (rng() & 1) : rng());
        Bc7Endpoints ends;
        for (int j = 0; j < 2; ++j) {
            ends.pBits[j] = int(rng() & 1);
            for (int c = 0; c < 4; ++c)
                ends.values[j][c] = int(trial % 7 == 0 ? 127 * (rng() & 1) : rng() % 128);
        }
        uint8_t vector[16], scalar[16];
        EXPECT_EQ(pickBc7Indices(texels, ends, vector), pickBc7IndicesScalar(texels, ends, scalar)) << trial;
        EXPECT_TRUE(std::equal(vector, vector + 16, scalar)) << trial;
    }
}

TEST(BlockEncoderTest, Bc4BlockKeepsItsExtremesAndIndicesToTheNearestSeventh)
{
    uint8_t values[16];
    for (int k = 0; k < 16; ++k)
        values[k] = uint8_t(10 + k * 14);
    const auto block = encodeBc4Block(values);
    EXPECT_EQ(block[0], 220);
    EXPECT_EQ(block[1], 10);
    const auto decoded = test::decodeBc4(block.data());
    EXPECT_EQ(decoded[0], 10);
    EXPECT_EQ(decoded[15], 220);
    for (int k = 0; k < 16; ++k)
        EXPECT_LE(std::abs(int(decoded[k]) - int(values[k])), 15) << k;

    uint8_t constant[16];
    std::fill(constant, constant + 16, 77);
    const auto flatBlock = encodeBc4Block(constant);
    EXPECT_EQ(flatBlock, (std::array<uint8_t, 8>{77, 77, 0, 0, 0, 0, 0, 0}));
}

TEST(BlockEncoderTest, SmallAndRaggedImagesRepeatTheirLastColumnAndRow)
{
    EXPECT_TRUE(encodeImageBlocks(nullptr, 0, 4, false, 1).empty());
    EXPECT_TRUE(encodeImageBlocks(nullptr, 4, 0, true, 1).empty());

    const uint8_t one[4] = {10, 20, 30, 40};
    const auto single = encodeImageBlocks(one, 1, 1, false, 1);
    ASSERT_EQ(single.size(), 16u);
    uint8_t repeated[64];
    for (int k = 0; k < 16; ++k)
        std::copy(one, one + 4, repeated + k * 4);
    const auto whole = encodeBc7Block(repeated);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), single.begin()));

    // Six columns: the second block column reads columns 4, 5, 5, 5.
    const Picture six = noise(6, 4);
    const auto blocks = encodeImageBlocks(six.data(), 6, 4, false, 1);
    ASSERT_EQ(blocks.size(), 32u);
    uint8_t padded[64];
    for (int k = 0; k < 16; ++k) {
        const int x = std::min(4 + k % 4, 5), y = k / 4;
        std::copy(six.begin() + (y * 6 + x) * 4, six.begin() + (y * 6 + x) * 4 + 4, padded + k * 4);
    }
    const auto second = encodeBc7Block(padded);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), blocks.begin() + 16));
}

TEST(BlockEncoderTest, WorkersWriteWhatOneThreadWrites)
{
    for (bool twoChannel : {false, true}) {
        const Picture px = noise(64, 72);
        const auto alone = encodeImageBlocks(px.data(), 64, 72, twoChannel, 1);
        EXPECT_EQ(encodeImageBlocks(px.data(), 64, 72, twoChannel, 5), alone);
        EXPECT_EQ(encodeImageBlocks(px.data(), 64, 72, twoChannel, 0), alone);
    }
}

TEST(BlockEncoderTest, RowsLandAtTheirOwnBlocks)
{
    const Picture px = gradient(16, 16);
    std::vector<uint8_t> out(4 * 4 * 16, 0xEE);
    const BlockEncodeJob job{px.data(), 16, 16, 4, false, out.data()};
    encodeBlockRows(job, 1, 3);
    const auto whole = encodeImageBlocks(px.data(), 16, 16, false, 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 64, [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::equal(out.begin() + 64, out.begin() + 192, whole.begin() + 64));
    EXPECT_TRUE(std::all_of(out.begin() + 192, out.end(), [](uint8_t b) { return b == 0xEE; }));
}

} // namespace
} // namespace qv
