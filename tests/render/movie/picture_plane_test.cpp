#include "render/movie/movie_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv {
namespace {

// A 2x2 plane of words or bytes; the samples' centres lie at u, v = 0.25 and 0.75.
struct PlaneCase {
    const char* what;
    double u, v, expected;
};

TEST(PicturePlaneTest, BilinearBetweenSampleCentresWithTheEdgesClamped)
{
    const uint16_t words[4] = {0, 65535, 13107, 52428}; // 0, 1, 0.2, 0.8
    const uint8_t bytes[4] = {0, 255, 51, 204};
    MoviePicture wide;
    wide.depth = 10;
    wide.planes[1] = words;
    wide.strides[1] = 4;
    MoviePicture narrow;
    narrow.depth = 8;
    narrow.planes[2] = bytes;
    narrow.strides[2] = 2;
    const PlaneCase cases[] = {
        {"a sample's centre", 0.25, 0.25, 0.0},           {"the next sample's centre", 0.75, 0.25, 1.0},
        {"halfway along the top row", 0.5, 0.25, 0.5},    {"the middle of all four", 0.5, 0.5, 0.5},
        {"halfway down the left column", 0.25, 0.5, 0.1}, {"past the left edge: the edge sample", 0.0, 0.25, 0.0},
        {"past the bottom right corner", 1.0, 1.0, 0.8},  {"far outside", -3.0, 7.0, 0.2},
    };
    for (const PlaneCase& c : cases) {
        EXPECT_NEAR(samplePicturePlane(wide, 1, 2, 2, c.u, c.v), c.expected, 1e-6) << c.what << " (words)";
        EXPECT_NEAR(samplePicturePlane(narrow, 2, 2, 2, c.u, c.v), c.expected, 1e-6) << c.what << " (bytes)";
    }
    EXPECT_EQ(samplePicturePlane(MoviePicture{}, 0, 0, 0, 0.5, 0.5), 0.0);
}

} // namespace
} // namespace qv
