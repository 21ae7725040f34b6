// The display map: console rectangles into target pixels, the source edges and the
// transform that carries one picture's pixels into another's.
#include "render/display/display_map.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

DisplayMap planeMap(uint32_t scale)
{
    DisplayMap map;
    map.scaleX = map.scaleY = static_cast<float>(scale);
    map.targetWidth = 1024 * scale;
    map.targetHeight = 512 * scale;
    return map;
}

TEST(DisplayMapTest, SourceEdgesOfExactAndOffsetMaps)
{
    const DisplayMap plane = planeMap(2);
    EXPECT_TRUE(plane.exact());
    EXPECT_FLOAT_EQ(plane.sourceLeft(), 0.0f);
    EXPECT_FLOAT_EQ(plane.sourceWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(plane.sourceHeight(), 512.0f);

    // A picture drawn for (4, 6)..(324, 246) at scale 2.
    DisplayMap picture = planeMap(2);
    picture.offsetX = 8.0f;
    picture.offsetY = 12.0f;
    picture.targetWidth = 640;
    picture.targetHeight = 480;
    EXPECT_FALSE(picture.exact());
    EXPECT_FLOAT_EQ(picture.sourceLeft(), 4.0f);
    EXPECT_FLOAT_EQ(picture.sourceTop(), 6.0f);
    EXPECT_FLOAT_EQ(picture.sourceWidth(), 320.0f);
    EXPECT_FLOAT_EQ(picture.sourceHeight(), 240.0f);

    // No offsets but a target that is not the scaled size is not exact either.
    DisplayMap cropped = planeMap(2);
    cropped.targetWidth = 640;
    EXPECT_FALSE(cropped.exact());
    EXPECT_FLOAT_EQ(cropped.sourceWidth(), 320.0f);
}

TEST(DisplayMapTest, TargetRectsRoundSnapAndClamp)
{
    DisplayMap widened; // 256 columns of display shown across 512 target pixels, with margins
    widened.originX = 0.0f;
    widened.width = 320.0f;
    widened.height = 240.0f;
    widened.scaleX = 1.6f;
    widened.scaleY = 2.0f;
    widened.targetWidth = 512;
    widened.targetHeight = 480;
    widened.spanLeft = 32.0f;
    widened.spanRight = 288.0f;

    DisplayMap halves = planeMap(1);
    halves.scaleX = halves.scaleY = 0.5f;
    halves.targetWidth = 512;
    halves.targetHeight = 256;

    // A picture of the console's (10, 20) corner placed at target (100, 200), 2.5 across and
    // 0.5 down: a rectangle keeps its scaled size, where its edges each rounded would not.
    DisplayMap placed;
    placed.originX = 10.0f;
    placed.originY = 20.0f;
    placed.scaleX = 2.5f;
    placed.scaleY = 0.5f;
    placed.offsetX = -100.0f;
    placed.offsetY = -200.0f;
    placed.targetWidth = 1024;
    placed.targetHeight = 512;

    struct Case {
        const char* name;
        DisplayMap map;
        int32_t rect[4];
        DisplayMap::TargetRect expected;
    };
    const Case cases[] = {
        {"exact plane at scale 2", planeMap(2), {0, 0, 320, 240}, {0, 0, 640, 480}},
        {"left of the target clamps to 0", planeMap(2), {-10, -4, 20, 8}, {0, 0, 40, 16}},
        {"below the target clamps to its height", planeMap(1), {0, 500, 10, 600}, {0, 500, 10, 512}},
        {"past the right clamps to its width", planeMap(1), {1000, 0, 1100, 1}, {1000, 0, 1024, 1}},
        {"halves go away from zero", halves, {5, 5, 7, 7}, {3, 3, 4, 4}},
        // Six console pixels from -5 make three target pixels from -3: none of them on the target.
        {"negative halves then clamp", halves, {-5, -5, 1, 1}, {0, 0, 0, 0}},
        {"span's left edge snaps to 0", widened, {32, 0, 100, 10}, {0, 0, 160, 20}},
        {"span's right edge snaps to the width", widened, {100, 0, 288, 10}, {160, 0, 512, 20}},
        {"past the span snaps too", widened, {0, 0, 300, 10}, {0, 0, 512, 20}},
        {"inside the span keeps its edges", widened, {33, 0, 287, 10}, {53, 0, 459, 20}},
        {"the corner placed, the size scaled", placed, {11, 23, 15, 30}, {103, 202, 113, 206}},
        {"one size wherever it lies", placed, {12, 25, 16, 32}, {105, 203, 115, 207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.map.toTargetRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]), c.expected);
    }
}

TEST(DisplayMapTest, TransformCarriesPixelsBetweenMaps)
{
    const DisplayMap plane = planeMap(2);
    DisplayMap picture = planeMap(3);
    picture.offsetX = 12.0f; // drawn for x from 4
    picture.offsetY = 30.0f; // and y from 10
    picture.targetWidth = 960;
    picture.targetHeight = 720;

    // A shifted draw: a target pixel of the plane lands on the picture's pixels.
    const PictureTransform shifted = displayMapTransform({2, -1, false, 0, 0}, plane, picture);
    EXPECT_FLOAT_EQ(shifted.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(shifted.scaleY, 1.5f);
    EXPECT_FLOAT_EQ(shifted.offsetX, (0.0f + 2.0f - 4.0f) * 3.0f);
    EXPECT_FLOAT_EQ(shifted.offsetY, (0.0f - 1.0f - 10.0f) * 3.0f);

    // A single texel names its place in the destination and keeps the destination's scaleX
    // in scaleY.
    DisplayMap uneven = picture;
    uneven.scaleY = 2.0f;
    const PictureTransform texel = displayMapTransform({9, 9, true, 20, 30}, plane, uneven);
    EXPECT_FLOAT_EQ(texel.scaleX, -1.0f);
    EXPECT_FLOAT_EQ(texel.scaleY, 3.0f);
    EXPECT_FLOAT_EQ(texel.offsetX, (20.5f - 4.0f) * 3.0f);
    EXPECT_FLOAT_EQ(texel.offsetY, (30.5f - 15.0f) * 2.0f);
}

TEST(DisplayMapTest, ViewportOfExactAndOffsetMaps)
{
    // Scale 2 of the whole video memory fills its 2048 by 1024 target.
    EXPECT_EQ(planeMap(2).viewport(), (DisplayMap::Viewport{0, 0, 2048, 1024}));

    // 320 console pixels at 5.99875 are 1919.6 target pixels: exact for a 1920 target.
    DisplayMap picture;
    picture.width = 320.0f;
    picture.height = 240.0f;
    picture.scaleX = 5.99875f;
    picture.scaleY = 4.5f;
    picture.targetWidth = 1920;
    picture.targetHeight = 1080;
    EXPECT_EQ(picture.viewport(), (DisplayMap::Viewport{0, 0, 1920, 1080}));

    picture.offsetX = 12.0f;
    picture.scaleX = 6.0f;
    EXPECT_EQ(picture.viewport(), (DisplayMap::Viewport{-12.0f, 0, 1920.0f, 1080.0f}));

    using Viewport = DisplayMap::Viewport;
    DisplayMap plane;
    plane.scaleX = plane.scaleY = 2.0f;
    plane.targetWidth = 2048;
    plane.targetHeight = 1024;
    EXPECT_EQ(plane.viewport(), (Viewport{0, 0, 2048, 1024}));
    // A picture of rows 256 on at scale 2: the whole memory, moved up by its offset.
    picture = plane;
    picture.targetWidth = 640;
    picture.targetHeight = 480;
    picture.offsetY = 512.0f;
    EXPECT_EQ(picture.viewport(), (Viewport{0, -512, 2048, 1024}));
    // Exactness rounds halves away from zero: 1024 x 0.6253 = 640.3 is 640.
    DisplayMap rounded;
    rounded.scaleX = 0.6253f;
    rounded.scaleY = 0.9375f;
    rounded.targetWidth = 640;
    rounded.targetHeight = 480;
    EXPECT_EQ(rounded.viewport(), (Viewport{0, 0, 640, 480}));
}

TEST(DisplayMapTest, ScaledMapsKeepTheirConsoleArea)
{
    DisplayMap exact;
    exact.width = 320.0f;
    exact.height = 240.0f;
    exact.scaleX = 2.0f;
    exact.scaleY = 2.0f;
    exact.targetWidth = 640;
    exact.targetHeight = 480;
    const DisplayMap larger = exact.scaled(1.5);
    EXPECT_EQ(larger.targetWidth, 960u);
    EXPECT_EQ(larger.targetHeight, 720u);
    EXPECT_FLOAT_EQ(larger.scaleX, 960.0f / 320.0f);
    EXPECT_FLOAT_EQ(larger.scaleY, 720.0f / 240.0f);
    EXPECT_EQ(larger.offsetX, 0.0f);
    EXPECT_TRUE(larger.exact());

    // A factor that rounds the target away leaves one pixel; an unchanged size the map.
    const DisplayMap tiny = exact.scaled(0.0001);
    EXPECT_EQ(tiny.targetWidth, 1u);
    EXPECT_EQ(tiny.targetHeight, 1u);
    EXPECT_FLOAT_EQ(exact.scaled(1.0001).scaleX, 2.0f);

    DisplayMap offset = exact;
    offset.offsetX = 10.0f;
    offset.offsetY = 4.0f;
    const DisplayMap half = offset.scaled(0.5);
    EXPECT_EQ(half.targetWidth, 320u);
    EXPECT_FLOAT_EQ(half.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(half.offsetX, 5.0f);
    EXPECT_FLOAT_EQ(half.offsetY, 2.0f);
}

TEST(DisplayMapTest, FractionalRectanglesSnapAndClampAsWholeOnes)
{
    DisplayMap widened;
    widened.originX = 32.0f;
    widened.width = 256.0f;
    widened.height = 10.0f;
    widened.scaleX = 2.0f;
    widened.scaleY = 2.0f;
    widened.targetWidth = 512;
    widened.targetHeight = 20;
    widened.spanLeft = 32.0f;
    widened.spanRight = 288.0f;
    EXPECT_EQ(widened.toTargetRectF(20.5f, 0.25f, 100.25f, 9.75f), (DisplayMap::TargetRect{0, 1, 137, 20}));
    // 16.5 rounds to 17 and the width 494.5 to 495: the right edge lands on 512.
    EXPECT_EQ(widened.toTargetRectF(40.25f, -3.0f, 287.5f, 11.0f), (DisplayMap::TargetRect{17, 0, 512, 20}));
}

TEST(DisplayMapTest, AMovedPictureShowsTheSameConsolePixels)
{
    // A widened picture's map is exact: its origin and span move. A plain picture's map
    // has offsets: they move by the scaled shift.
    DisplayMap widened;
    widened.originX = -40.0f;
    widened.width = 400.0f;
    widened.height = 240.0f;
    widened.scaleX = widened.scaleY = 4.0f;
    widened.targetWidth = 1600;
    widened.targetHeight = 960;
    widened.spanRight = 320.0f;
    DisplayMap plain;
    plain.scaleX = plain.scaleY = 2.0f;
    plain.targetWidth = 640;
    plain.targetHeight = 480;
    plain.offsetY = 512.0f;
    for (const DisplayMap& map : {widened, plain}) {
        const DisplayMap moved = map.shifted(320, -256);
        EXPECT_EQ(moved.sourceLeft(), map.sourceLeft() + 320.0f);
        EXPECT_EQ(moved.sourceTop(), map.sourceTop() - 256.0f);
        EXPECT_EQ(moved.toTargetRect(320, -256, 640, -16), map.toTargetRect(0, 0, 320, 240));
    }
    EXPECT_EQ(widened.shifted(320, 0).spanLeft, 320.0f);
    EXPECT_EQ(plain.shifted(320, 0).spanRight, 0.0f);
}

} // namespace
} // namespace qv
