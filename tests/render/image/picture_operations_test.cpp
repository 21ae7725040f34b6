#include "render/image/picture_sample.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(PictureSampleTest, SamplesAreClampedToThePicture)
{
    // 3 x 2 samples of 16 bits in rows of 8 bytes.
    const std::vector<uint16_t> words = {0, 1000, 65535, 7, 2, 3, 65535, 9, 1, 0, 0, 0};
    OneChannelPicture wide{reinterpret_cast<const uint8_t*>(words.data()), 8, 3, 2, 16};
    EXPECT_DOUBLE_EQ(wide.samplePicture(-5, 10000), 2 / 65535.0);
    EXPECT_DOUBLE_EQ(wide.samplePicture(9, 0), 1.0);
    const std::vector<uint8_t> bytes = {0, 51, 255, 102};
    OneChannelPicture narrow{bytes.data(), 2, 2, 2, 8};
    EXPECT_DOUBLE_EQ(narrow.samplePicture(1, 1), 102 / 255.0);
    EXPECT_EQ(OneChannelPicture{}.samplePicture(0, 0), 0);
}

} // namespace
} // namespace qv
