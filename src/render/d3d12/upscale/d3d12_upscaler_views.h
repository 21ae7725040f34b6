#pragma once
// The views DLSS is told of: this frame's projection and its inverse, the reprojection
// from this frame's clip space into the last one's and back, and the camera, from the
// motion history's record of the frame's camera and its motion block. Streamline takes
// matrices in row-vector form (a point as a row on the left, the translation in the fourth
// row).

#include "platform/streamline.h"

namespace qv {

struct MotionHistory;

struct UpscalerViews {
    plat::sl::Matrix viewToClip{};
    plat::sl::Matrix clipToView{};
    plat::sl::Matrix clipToPrevClip{};
    plat::sl::Matrix prevClipToClip{};
    plat::sl::Camera camera;
};

// The views of the history's newest camera. With no projection known every matrix is the
// identity; without a history the previous view is this one, so the reprojection is the
// identity too.
UpscalerViews upscalerViews(const MotionHistory& history);

} // namespace qv
