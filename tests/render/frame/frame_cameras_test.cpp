// The frame's cameras as the stage and the atmosphere take them from the passes' cameras.
#include "render/frame/frame_cameras.h"

#include "render/capture/camera_fit.h"
#include "render/capture/capture_records.h"
#include "render/capture/pass_camera.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A frame of one unturned transform: as many near vertices level with the camera as far ones
// 150 units below it (the title's y points down), deeper than the near ones.
CaptureFrame frameWithFarGeometry(uint32_t far)
{
    CaptureFrame frame;
    CaptureTransform& t = frame.transforms.emplace_back();
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
    t.h = 200;
    for (uint32_t i = 0; i < 2 * far; ++i) {
        CaptureVertex& v = frame.vertices.emplace_back();
        const bool isFar = i >= far;
        v.y = int16_t(isFar ? 150 : 0);
        v.z = int16_t(isFar ? 400 : 100);
        v.sz = uint16_t(isFar ? 400 : 100);
    }
    return frame;
}

TEST(FrameCamerasTest, TheHeightOverTheFarGeometryComesFromTheCamerasEstimate)
{
    struct Case {
        uint32_t far;
        bool known;
    };
    // Too few far vertices make no estimate, and so no height.
    for (const Case& c : {Case{24, true}, Case{20, false}}) {
        PassCamera pass;
        CameraFit::solve(frameWithFarGeometry(c.far), pass);
        const FrameCamera camera = frameCameraOf(pass);
        EXPECT_EQ(camera.knowsFarHeight, c.known) << c.far;
        EXPECT_EQ(camera.farHeight, c.known ? 150.0f : 0.0f) << c.far;
    }
}

} // namespace
} // namespace qv
