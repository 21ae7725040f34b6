#include "render/d3d12/upscale/d3d12_upscaler_views.h"

#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/upscale/matrix4.h"

#include <cmath>

namespace qv {
namespace {

// The scene's depth is 0.0625 / view z with no far plane; DLSS is told of a far plane
// this far out, past every view depth the frame's targets hold.
constexpr float kNear = 0.0625f;
constexpr float kFar = 1.0e6f;

constexpr Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Our column form (clip = M × p) as Streamline's row form (clip = p × M).
plat::sl::Matrix rowForm(const Matrix4& m)
{
    plat::sl::Matrix out{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[size_t(column * 4 + row)] = float(m[size_t(row * 4 + column)]);
    return out;
}

Matrix4 inverseOr(const Matrix4& m)
{
    Matrix4 inverse = kIdentity;
    return invert4x4(m, inverse) ? inverse : kIdentity;
}

} // namespace

UpscalerViews upscalerViews(const MotionHistory& history)
{
    UpscalerViews views;
    const MotionCamera& now = history.camera;
    const float width = now.targetSize[0];
    const float height = now.targetSize[1];
    for (size_t i = 0; i < 3; ++i) {
        views.camera.position[i] = now.position[i];
        views.camera.right[i] = now.axes[0][i];
        // The view's second axis runs down the picture.
        views.camera.up[i] = -now.axes[1][i];
        views.camera.forward[i] = now.axes[2][i];
    }
    views.camera.nearPlane = kNear;
    views.camera.farPlane = kFar;
    const bool known = history.kept && now.focal > 0 && width > 0 && height > 0;
    if (!known) {
        views.viewToClip = views.clipToView = views.clipToPrevClip = views.prevClipToClip = rowForm(kIdentity);
        return views;
    }
    views.camera.fov = float(2.0 * std::atan(double(height) / (2.0 * double(now.focal))));
    views.camera.aspect = width / height;

    const Matrix4 projection = consoleProjectionMatrix(now.focal, now.centre[0], now.centre[1], kNear, 0, 0, width,
                                                       height);
    const Matrix4 unprojection = inverseOr(projection);
    views.viewToClip = rowForm(projection);
    views.clipToView = rowForm(unprojection);

    // The motion block takes a point of this view into the last one's (rotation rows and
    // move) and holds the last view's lens; without a history it is this view unchanged.
    const MotionBlock& block = history.block;
    Matrix4 toPrevious = kIdentity;
    if (block[3][3] > 0.5f)
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                toPrevious[size_t(row * 4 + column)] = block[size_t(row)][size_t(column)];
            toPrevious[size_t(row * 4 + 3)] = block[3][size_t(row)];
        }
    const Matrix4 previousProjection = block[4][0] > 0 ? consoleProjectionMatrix(block[4][0], block[4][1], block[4][2],
                                                                                 kNear, 0, 0, width, height)
                                                       : projection;
    const Matrix4 reprojection = multiply4x4(previousProjection, multiply4x4(toPrevious, unprojection));
    views.clipToPrevClip = rowForm(reprojection);
    views.prevClipToClip = rowForm(inverseOr(reprojection));
    return views;
}

} // namespace qv
