#include "render/d3d12/upscale/d3d12_upscaler_views.h"

#include "render/d3d12/model/d3d12_model_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using Vector4 = std::array<double, 4>;

// A point as a row times a matrix in Streamline's row form.
Vector4 times(const Vector4& p, const plat::sl::Matrix& m)
{
    Vector4 out{};
    for (size_t column = 0; column < 4; ++column)
        for (size_t row = 0; row < 4; ++row)
            out[column] += p[row] * m[row * 4 + column];
    return out;
}

MotionCamera camera(float x, float turn)
{
    MotionCamera c;
    const float cs = std::cos(turn), sn = std::sin(turn);
    c.axes = {{{cs, 0, -sn, 0}, {0, 1, 0, 0}, {sn, 0, cs, 0}}};
    c.position = {x, -1.0f, 0};
    c.metresPerUnit = 1;
    c.focal = 200;
    c.centre = {160, 120};
    c.rect = {0, 0, 320, 240};
    c.known = 1;
    c.internalScale = 1;
    c.targetSize = {320, 240};
    return c;
}

// The view of a world point, and its pixel by the console's lens (y down the picture).
Vector4 viewOf(const MotionCamera& c, const std::array<double, 3>& world)
{
    Vector4 v{0, 0, 0, 1};
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k)
            v[i] += double(c.axes[i][k]) * (world[k] - c.position[k]);
    return v;
}

TEST(UpscalerViewsTest, TheProjectionPutsAPointAtItsPixelAndTheReprojectionWhereItWas)
{
    MotionHistory history;
    MotionBlock block;
    const MotionCamera before = camera(0, 0), now = camera(0.5f, 0.05f);
    history.update(block, before);
    // No history yet: the reprojection leaves every point where it is.
    UpscalerViews views = upscalerViews(history);
    const Vector4 some{0.3, -0.2, 0.01, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(times(some, views.clipToPrevClip)[i], some[i], 1e-6) << i;

    history.update(block, now);
    views = upscalerViews(history);
    const std::array<double, 3> world{2.0, 0.5, 12.0};
    const Vector4 view = viewOf(now, world);
    const Vector4 clip = times(view, views.viewToClip);
    // Normalised device x right, y up; depth 0.0625 / z.
    EXPECT_NEAR(clip[3], view[2], 1e-4);
    const double pixelX = 160 + 200 * view[0] / view[2], pixelY = 120 + 200 * view[1] / view[2];
    EXPECT_NEAR(clip[0] / clip[3], pixelX / 160 - 1, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 1 - pixelY / 120, 1e-5);
    EXPECT_NEAR(clip[2] / clip[3], 0.0625 / view[2], 1e-7);
    const Vector4 back = times(clip, views.clipToView);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i] / back[3], view[i], 1e-4) << i;

    // This frame's clip point goes to the last frame's clip point of the same world point,
    // and back again.
    const Vector4 earlierView = viewOf(before, world);
    const Vector4 earlier = times(clip, views.clipToPrevClip);
    EXPECT_NEAR(earlier[0] / earlier[3], (160 + 200 * earlierView[0] / earlierView[2]) / 160 - 1, 1e-5);
    EXPECT_NEAR(earlier[1] / earlier[3], 1 - (120 + 200 * earlierView[1] / earlierView[2]) / 120, 1e-5);
    EXPECT_NEAR(earlier[2] / earlier[3], 0.0625 / earlierView[2], 1e-7);
    const Vector4 again = times(earlier, views.prevClipToClip);
    EXPECT_NEAR(again[0] / again[3], clip[0] / clip[3], 1e-5);

    // The camera: up is against the view's second axis, which runs down the picture.
    EXPECT_EQ(views.camera.position, now.position);
    EXPECT_EQ(views.camera.up, (std::array<float, 3>{0, -1, 0}));
    EXPECT_FLOAT_EQ(views.camera.right[0], now.axes[0][0]);
    EXPECT_FLOAT_EQ(views.camera.forward[2], now.axes[2][2]);
    EXPECT_FLOAT_EQ(views.camera.fov, float(2 * std::atan(120.0 / 200.0)));
    EXPECT_FLOAT_EQ(views.camera.aspect, 320.0f / 240.0f);
    EXPECT_FLOAT_EQ(views.camera.nearPlane, 0.0625f);
}

TEST(UpscalerViewsTest, AnUnknownProjectionGivesIdentities)
{
    MotionHistory history;
    const plat::sl::Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(upscalerViews(history).viewToClip, identity) << "no camera kept";
    MotionBlock block;
    MotionCamera lensless = camera(0, 0);
    lensless.focal = 0;
    history.update(block, lensless);
    const UpscalerViews views = upscalerViews(history);
    EXPECT_EQ(views.viewToClip, identity);
    EXPECT_EQ(views.clipToPrevClip, identity);
    EXPECT_EQ(views.camera.fov, 0.0f);
}

} // namespace
} // namespace qv
