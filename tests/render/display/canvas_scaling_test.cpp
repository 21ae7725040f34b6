#include "render/display/canvas_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// A raster whose neighbouring pixels differ in every channel.
std::vector<uint32_t> makeRaster(uint32_t width, int32_t height)
{
    std::vector<uint32_t> raster(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            raster[size_t(y) * width + x] = ((x * 37 + uint32_t(y) * 11) & 0xFF) << 16 |
                                            ((x * 5 + uint32_t(y) * 53) & 0xFF) << 8 | ((x ^ uint32_t(y)) * 29 & 0xFF);
    return raster;
}

// One destination pixel as scaling across and then down gives it, taps built afresh.
uint32_t expectedPixel(const std::vector<uint32_t>& raster, uint32_t width, int32_t height, const AxisTaps& across,
                       const AxisTaps& down, int32_t x, int32_t y)
{
    const auto scaledAcross = [&](int32_t row) {
        const uint32_t* source = raster.data() + size_t(row) * width;
        const int32_t at = across.index[size_t(x)];
        const uint16_t w = across.weight[size_t(x)];
        const uint32_t next = uint32_t(at + 1) < width ? source[at + 1] : source[at];
        return w == 256 ? source[at] : mixLinear(source[at], next, w);
    };
    const int32_t row = down.index[size_t(y)];
    const uint16_t w = down.weight[size_t(y)];
    const uint32_t top = scaledAcross(row);
    return w == 256 ? top : mixLinear(top, scaledAcross(std::min(row + 1, height - 1)), w);
}

struct ScaleCase {
    uint32_t rasterWidth;
    int32_t rasterHeight;
    CanvasRect rect;
    bool mixing;
    int32_t targetWidth;
    int32_t targetHeight;
    int32_t pitch;
    uint32_t alpha;
};

// One scaler scales every case in turn, so taps kept from an earlier case must not leak
// into a later one; each pixel is checked against the two passes done one after the
// other, and the pixels outside the rectangle must stay as they were.
TEST(CanvasScalingTest, ScalingIntoATargetMatchesScalingAcrossThenDownWithAlphaSet)
{
    const ScaleCase cases[] = {
        {320, 240, {320, 60, 1280, 960}, false, 1920, 1080, 1920, 0xFF000000u},
        {320, 240, {240, 0, 1440, 1080}, true, 1920, 1080, 1931, 0xFF000000u},
        {320, 240, {-10, -20, 320, 240}, false, 300, 200, 300, 0xFF000000u},
        {320, 240, {-3, -5, 427, 320}, true, 421, 317, 430, 0xFF000000u},
        {368, 480, {17, 0, 640, 480}, true, 680, 480, 700, 0u},
        {640, 480, {0, 0, 320, 240}, true, 320, 240, 320, 0xFF000000u},
        {320, 240, {240, 0, 1440, 1080}, true, 1920, 1080, 1920, 0u},
        {256, 224, {5, 7, 1001, 751}, true, 1010, 760, 1016, 0xFF000000u},
    };
    constexpr uint32_t untouched = 0x5A5A5A5Au;
    CanvasScaler scaler;
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rasterWidth << "x" << c.rasterHeight << " into " << c.rect.width << "x"
                                        << c.rect.height << " at (" << c.rect.x << "," << c.rect.y << ")"
                                        << (c.mixing ? " mixed" : ""));
        const std::vector<uint32_t> raster = makeRaster(c.rasterWidth, c.rasterHeight);
        std::vector<uint32_t> pixels(size_t(c.pitch) * size_t(c.targetHeight), untouched);
        scaler.scaleRaster(raster, c.rasterWidth, c.rasterHeight, c.rect, c.mixing,
                           {pixels.data(), c.targetWidth, c.targetHeight, c.pitch, c.alpha});
        AxisTaps across, down;
        across.build(uint32_t(c.rect.width), c.rasterWidth, c.mixing);
        down.build(uint32_t(c.rect.height), uint32_t(c.rasterHeight), c.mixing);
        EXPECT_EQ(scaler.across.mixed, across.mixed);
        EXPECT_EQ(scaler.down.mixed, down.mixed);
        for (int32_t y = 0; y < c.targetHeight; ++y)
            for (int32_t x = 0; x < c.pitch; ++x) {
                const int32_t rx = x - c.rect.x, ry = y - c.rect.y;
                const bool inside = x < c.targetWidth && rx >= 0 && rx < c.rect.width && ry >= 0 && ry < c.rect.height;
                const uint32_t expect = inside ? c.alpha | expectedPixel(raster, c.rasterWidth, c.rasterHeight, across,
                                                                         down, rx, ry)
                                               : untouched;
                ASSERT_EQ(pixels[size_t(y) * size_t(c.pitch) + size_t(x)], expect) << x << "," << y;
            }
    }
}

} // namespace
} // namespace qv
