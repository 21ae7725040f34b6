#include "render/movie/movie_pack.h"
#include "render/movie/movie_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

struct Rgb {
    float r, g, b;
};

// Samples given in their own bits (0..255 or 0..1023), as the texture maker reads them:
// fractions of 255, or of 65535 for 16-bit words.
Rgb convert(const YuvMatrix& m, int depth, double y, double cb, double cr)
{
    const double n = depth > 8 ? 65535.0 : 255.0;
    const double s[3] = {y / n, cb / n, cr / n};
    float out[3];
    for (int row = 0; row < 3; ++row) {
        const float* f = m.rows + row * 4;
        out[row] = std::clamp(float(f[0] * s[0] + f[1] * s[1] + f[2] * s[2] + f[3]), 0.0f, 1.0f);
    }
    return {out[0], out[1], out[2]};
}

TEST(MovieColourTest, KnownColours)
{
    struct Case {
        const char* matrix;
        const char* range;
        int depth;
        double y, cb, cr;
        Rgb want;
    };
    const Case cases[] = {
        {"bt709", "limited", 8, 16, 128, 128, {0, 0, 0}},
        {"bt709", "limited", 8, 235, 128, 128, {1, 1, 1}},
        {"bt709", "tv", 8, 126, 128, 128, {110.0f / 219, 110.0f / 219, 110.0f / 219}},
        {"bt709", "full", 8, 255, 128, 128, {1, 1, 1}},
        {"bt709", "pc", 8, 0, 128, 128, {0, 0, 0}},
        // Pure red in limited BT.709: Y' 63, Cb 102, Cr 240.
        {"bt709", "limited", 8, 62.87, 101.99, 240, {1, 0, 0}},
        // Pure red in limited BT.601: Y' 81.48, Cb 90.26, Cr 240.
        {"bt601", "limited", 8, 81.48, 90.26, 240, {1, 0, 0}},
        {"smpte170m", "limited", 8, 81.48, 90.26, 240, {1, 0, 0}},
        // 10 bits limited: black at 64, white at 940, chroma centred on 512.
        {"bt709", "limited", 10, 64, 512, 512, {0, 0, 0}},
        {"bt709", "limited", 10, 940, 512, 512, {1, 1, 1}},
        {"bt709", "full", 10, 1023, 512, 512, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        MoviePack pack;
        pack.colourMatrix = c.matrix;
        pack.range = c.range;
        MoviePicture picture;
        picture.depth = c.depth;
        picture.width = 64;
        picture.height = 32;
        const YuvMatrix m = movieColourMatrix(pack, picture);
        const Rgb got = convert(m, c.depth, c.y, c.cb, c.cr);
        const std::string label = std::string(c.matrix) + " " + c.range + " " + std::to_string(c.depth);
        EXPECT_NEAR(got.r, c.want.r, 0.004) << label;
        EXPECT_NEAR(got.g, c.want.g, 0.004) << label;
        EXPECT_NEAR(got.b, c.want.b, 0.004) << label;
        EXPECT_EQ(m.lumaWidth, 64.0f);
        EXPECT_EQ(m.lumaHeight, 32.0f);
        EXPECT_EQ(m.texture, nullptr);
    }
}

TEST(MovieColourTest, MatrixRowsFollowTheStandard)
{
    MoviePack pack; // bt709 limited
    MoviePicture picture;
    picture.depth = 8;
    const YuvMatrix m = movieColourMatrix(pack, picture);
    EXPECT_NEAR(m.rows[0], 255.0 / 219, 1e-5);
    EXPECT_NEAR(m.rows[2], 2 * (1 - 0.2126) * 255.0 / 224, 1e-5);
    EXPECT_EQ(m.rows[1], 0.0f);
    EXPECT_EQ(m.rows[10], 0.0f);
    EXPECT_NEAR(m.rows[9], 2 * (1 - 0.0722) * 255.0 / 224, 1e-5);
}

} // namespace
} // namespace qv
