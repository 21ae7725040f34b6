#include "render/image/picture_sample.h"
#include "render/image/pixel_target.h"
#include "render/image/rect_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(PixelTargetTest, APixelTakesItsColourOrTheFixedOne)
{
    std::vector<uint32_t> pixels(4 * 2, 0);
    PixelTarget target{pixels.data(), 3, 2, 4};
    target.putPixel(1, 1, 0x10, 0x20, 0x30);
    target.putPixel(3, 0, 1, 1, 1);  // off the picture
    target.putPixel(-1, 0, 1, 1, 1); // off the picture
    EXPECT_EQ(pixels[5], 0xFF302010u);
    target.fixed = true;
    target.fixedColour = 0x12345678;
    target.putPixel(0, 0, 1, 2, 3);
    EXPECT_EQ(pixels[0], 0x12345678u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 6);
}

TEST(RectMappingTest, RectanglesScaleFromTheSource)
{
    const RectMapping mapping{10, 20, 2.5, 0.5, 100, 200};
    const MappedRect r = mapping.mapRect(11, 23, 15, 30);
    EXPECT_EQ(r.x0, 11);
    EXPECT_EQ(r.y1, 30);
    EXPECT_EQ(r.x, 100 + 3); // lround(2.5)
    EXPECT_EQ(r.y, 200 + 2); // lround(1.5)
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 4); // lround(3.5)
}

} // namespace
} // namespace qv
