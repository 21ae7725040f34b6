// The frame's cameras and the sun's standing light.
#include "render/frame/projection_camera.h"
#include "render/frame/standing_light_note.h"
#include "render/reports/cameras_report.h"
#include "world/sun/standing_light.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A camera turned 90 degrees to the right, its lens H 256 and offsets of -160.5 and 120.25 pixels.
ProjectionCamera turnedCamera()
{
    ProjectionCamera c;
    c.inUse = true;
    c.rotation[2][0] = 1.0f;
    c.rotation[2][2] = 0.0f;
    c.sharing = 3;
    c.transforms = 5;
    c.lensH = 256;
    c.offsetX = -10518528; // -160.5 in 16.16
    c.offsetY = 7880704;   // 120.25
    c.vertices = 412;
    return c;
}

TEST(CamerasReportTest, NoCamerasAddNothing)
{
    EXPECT_EQ(describeCameras({}, 0, {}, {}), "");
}

TEST(CamerasReportTest, BeforeAnySunTheCameraLinesAlone)
{
    ProjectionCamera placed = turnedCamera();
    placed.positioned = true;
    placed.position[0] = 100.4f;
    placed.position[1] = -20.6f;
    placed.position[2] = 3.0f;
    placed.lensH = 300;
    EXPECT_EQ(describeCameras({turnedCamera(), placed}, 1, {}, {}),
              "    cameras: 2, one per projection, from capture depth 1 - the one this frame's own links name  (no sun "
              "seen yet, so no standing light)\n"
              "      lens H 256  offset -161 ,120       412 vertices  bearing  +90.00 deg  3 of 5 transforms share its "
              "rotation, position unknown for this pass\n"
              "      lens H 300  offset -161 ,120       412 vertices  bearing  +90.00 deg  3 of 5 transforms share its "
              "rotation, at 100,-21,3 in world\n");
}

TEST(CamerasReportTest, TheStandingLight)
{
    StandingLight light;
    light.seen = true;
    light.direction[1] = -1.0f;
    light.measured = 40;
    light.since = 2;
    light.worstDrift = 0.5f;
    light.worstDriftFrame = 77;
    light.predictions = 9;
    light.worstError = 1.25f;
    light.worstErrorFrame = 80;
    light.longestCarry = 4;
    light.behind = 1;
    light.noBody = 6;
    light.ghostChain = 2;
    light.unknownLens = 3;
    SunBodyLens body{true, true, 256.0f, {20.0f, 30.0f}, {-160.4f, 120.5f}};
    const std::string head =
        "    cameras: 1, one per projection, from capture depth 0 - the one this frame's own links "
        "name\n      lens H 256  offset -161 ,120       412 vertices  bearing  +90.00 deg  3 of 5 "
        "transforms share its rotation, position unknown for this pass\n";
    const std::string middle =
        "      the light stands at 0.0000,-1.0000,0.0000 in world axes, measured 40 times, last 2 frames ago\n"
        "      drift none this frame (worst 0.500 at frame 77)  prediction none this frame (worst 1.25 px at frame "
        "80, longest carry 4, n 9, 1 frames the light was behind the camera)\n"
        "      the game drew no sun body on 6 frames and a ghost chain on 2 of those:\n"
        "      nothing here places a sun it did not draw, because there would be nothing to draw it with\n"
        "      it was drawn through a lens no camera here describes on 3 frames, and left in view space there\n";
    EXPECT_EQ(describeCameras({turnedCamera()}, 0, body, light),
              head + middle +
                  "      this frame it was taken through lens H 256 GTE offset -160,120 (screen 20,30), bearing +90.00 "
                  "deg (3 of 5 transforms behind it)\n");

    body.offset[0] = -161.1f; // more than half a pixel from -160.5
    light.drift = 0.25f;
    light.error = 0.75f;
    light.carried = 2;
    const std::string text = describeCameras({turnedCamera()}, 0, body, light);
    EXPECT_NE(text.find("      drift 0.250 deg (worst 0.500 at frame 77)  prediction 0.75 px after 2 frames carried "
                        "(worst 1.25 px at frame 80, longest carry 4, n 9)\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("taken through a lens none of the above describes\n")) << text;

    light.worstDrift = 0.0f;
    light.drift = -1.0f;
    light.error = -1.0f;
    light.predictions = 0;
    body.drawn = false;
    const std::string quiet = describeCameras({turnedCamera()}, 0, body, light);
    EXPECT_NE(quiet.find("      drift none this frame  prediction none this frame\n"), std::string::npos) << quiet;
    EXPECT_TRUE(quiet.ends_with("taken through no sun body this frame\n"));
}

TEST(CamerasReportTest, TheCameraForALensIsTheFirstInUseWithinHalfAPixel)
{
    ProjectionCamera unused = turnedCamera();
    unused.inUse = false;
    ProjectionCamera second = turnedCamera();
    second.vertices = 1;
    const std::vector<ProjectionCamera> cameras = {unused, second, turnedCamera()};
    EXPECT_EQ(cameraForLens(cameras, 256, -160.0f, 120.75f), &cameras[1]);
    EXPECT_EQ(cameraForLens(cameras, 256, -161.1f, 120.25f), nullptr);
    EXPECT_EQ(cameraForLens(cameras, 255, -160.5f, 120.25f), nullptr);
}

// The light as the frames measure it reaches the paragraph: measured twice, the second time
// this frame, with nothing foretold off the body.
TEST(CamerasReportTest, TheLightTheFramesMeasuredIsTold)
{
    ProjectionCamera camera;
    camera.inUse = true;
    camera.lensH = 256;
    camera.offsetX = 160 << 16;
    camera.offsetY = 120 << 16;
    const SunBodyLens body{true, true, 256.0f, {224.0f, 120.0f}, {160.0f, 120.0f}};
    StandingLight light;
    noteStandingLight(light, body, {camera}, 1, false);
    noteStandingLight(light, body, {camera}, 2, false);
    const std::string text = describeCameras({camera}, 1, body, light);
    EXPECT_NE(text.find("from capture depth 1 - the one this frame's own links name\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find("      the light stands at 0.2425,0.0000,0.9701 in world axes, measured 2 times, last 0 frames "
                  "ago\n      drift 0.000 deg (worst 0.000 at frame 0)  prediction 0.00 px after 1 frames carried "
                  "(worst 0.00 px at frame 0, longest carry 1, n 1)\n"),
        std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("taken through lens H 256 GTE offset 160,120 (screen 224,120), bearing +0.00 deg (0 of "
                               "0 transforms behind it)\n"))
        << text;
}

} // namespace
} // namespace qv
