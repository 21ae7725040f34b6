// The camera a frame's world is drawn from, and which one it is in words.
#include "render/frame/camera_source.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

ProjectionCamera placedCamera()
{
    ProjectionCamera c;
    c.inUse = c.positioned = true;
    c.rotation[0][1] = 0.5f;
    c.position[2] = 40.0f;
    return c;
}

TEST(CameraSourceTest, WithTheGroundDrawnItIsTheGroundsWhateverThePassesHold)
{
    CameraSourceInputs in;
    in.groundDrawable = true;
    in.groundCamera.lensH = 300;
    in.groundCamera.offset[0] = 160;
    in.groundCamera.fraction[0] = 0.25f;
    in.groundCamera.position[1] = -7;
    in.passCameras = {placedCamera()};
    in.ownPass = LensProjection{256, 2, {1, 1}, {}};
    in.builtScale = 0.5f;
    const CameraSource s = describeCameraSource(in);
    EXPECT_STREQ(s.source, "the ground's");
    EXPECT_TRUE(s.positioned);
    EXPECT_EQ(s.lensH, 300);
    EXPECT_EQ(s.screenOffset[0], 160.25f);
    EXPECT_EQ(s.position[1], -7);
    EXPECT_EQ(s.lensScale, 1);
    EXPECT_EQ(s.groundScale, 0.5f);
}

TEST(CameraSourceTest, TheSourceOfEachCase)
{
    const ProjectionCamera placed = placedCamera();
    ProjectionCamera unplaced = placed;
    unplaced.positioned = false;
    const LensProjection lens{256, 2, {160, 120}, {0.5f, 0}};
    const struct {
        std::vector<ProjectionCamera> cameras;
        std::optional<LensProjection> own, stated;
        const char* source;
        bool positioned;
    } cases[] = {
        {{}, {}, {}, "no camera: neither the ground nor a positioned camera with its own pass's projection", false},
        {{unplaced},
         lens,
         {},
         "the projection of the camera's own pass; no camera position, so no world position",
         false},
        {{}, {}, lens, "the frame's stated projection; no camera position, so no world position", false},
        {{unplaced, placed}, lens, lens, "the world pass's", true},
        {{placed}, {}, lens, "the frame's stated projection", true},
        {{placed}, {}, {}, "no camera: the world camera's own pass drew nothing this frame", false},
    };
    for (const auto& c : cases) {
        CameraSourceInputs in;
        in.passCameras = c.cameras;
        in.ownPass = c.own;
        in.stated = c.stated;
        const CameraSource s = describeCameraSource(in);
        EXPECT_STREQ(s.source, c.source);
        EXPECT_EQ(s.positioned, c.positioned) << c.source;
        if (c.positioned) {
            EXPECT_EQ(s.rotation[1], 0.5f);
            EXPECT_EQ(s.position[2], 40.0f);
        }
        if (c.own || c.stated) {
            EXPECT_EQ(s.lensH, 256) << c.source;
            EXPECT_EQ(s.lensScale, 2) << c.source;
            EXPECT_EQ(s.screenOffset[0], 160.5f) << c.source;
        }
    }
}

TEST(CameraSourceTest, TheGroundScaleComesFromTheGroundElseTheScene)
{
    const struct {
        bool tileSet;
        std::optional<float> tile, built, scene;
        float scale;
    } cases[] = {
        {true, 2.0f, 3.0f, 4.0f, 2.0f},  {false, 2.0f, 3.0f, 4.0f, 3.0f}, {true, {}, 3.0f, 4.0f, 4.0f},
        {false, 2.0f, 0.0f, 4.0f, 4.0f}, {false, {}, {}, -1.0f, 0.0f},    {false, {}, {}, {}, 0.0f},
    };
    for (const auto& c : cases) {
        CameraSourceInputs in;
        in.groundIsTileSet = c.tileSet;
        in.tileSetScale = c.tile;
        in.builtScale = c.built;
        in.sceneScale = c.scene;
        EXPECT_EQ(describeCameraSource(in).groundScale, c.scale);
    }
}

} // namespace
} // namespace qv
