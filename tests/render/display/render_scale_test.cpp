// The render scale's line of the main report.
#include "render/display/render_scale.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RenderScaleTest, OffAndNeverDrawnSo)
{
    RenderScale scale;
    EXPECT_EQ(scale.report(0, 0), "  render scale: off (renderer.upscaler, renderer.render_scale)\n");
    scale.note = "the upscaler's set could not be made";
    EXPECT_EQ(scale.report(0, 0), "  render scale: off (renderer.upscaler, renderer.render_scale)\n"
                                  "    the upscaler's set could not be made\n");
}

TEST(RenderScaleTest, TheFullLine)
{
    RenderScale scale;
    scale.mode = RenderScale::Mode::dlss;
    scale.scale = 0.5f;
    scale.ownSet = true;
    scale.modernLinear = true;
    scale.jitter = true;
    scale.phases = 8;
    scale.jitterX = 0.25f;
    scale.jitterY = -0.125f;
    scale.jittered = 90;
    scale.narrowFrames = 60;
    scale.wideFrames = 40;
    scale.modernFrames = 30;
    scale.lightFrames = 70;
    scale.notDrawn = 2;
    scale.notDrawnReason = "no world";
    scale.carries = 3;
    scale.carryFromWidth = 640;
    scale.carryFromHeight = 480;
    scale.carryToWidth = 1280;
    scale.carryToHeight = 960;
    scale.maskTests = 11;
    scale.maskTestsLastOwnSet = 4;
    scale.maskTestsLastPicture = 5;
    scale.worldMaskTests = 6;
    EXPECT_EQ(scale.report(3 * 1048576 + 524288, 7),
              "  render scale: dlss at 0.500, jittered (Halton 2,3 over 8 phases; this frame +0.2500 -0.1250 px, 90 "
              "frames jittered) - this frame's world in its own set (the modern world in linear light); 100 frames "
              "drawn so (60 4:3, 40 wide; 30 of the modern world, 70 in light), 2 worlds not (no world); last "
              "carried 640x480 -> 1280x960, 3 carries, 7 colours carried sample for sample; 11 of the game's 2D "
              "draws after the world tested the mask bit (4 in the last frame drawn so), 6 of the world's own; the "
              "set 3.5 MiB, 1 sample a pixel (the upscaler's own anti-aliasing)\n");

    // Turned off after frames were drawn so: the full line, mode off; a bias of 0 and -0.5.
    scale.mode = RenderScale::Mode::off;
    scale.jitter = false;
    scale.ownSet = false;
    scale.modernLinear = false;
    scale.samples = 4;
    scale.denseMipBias = -0.5f;
    scale.notDrawnReason.clear();
    scale.note = "a note";
    EXPECT_EQ(scale.report(0, 0),
              "  render scale: off at 0.500 - this frame's world in the picture's targets (the modern world's display "
              "picture); 100 frames drawn so (60 4:3, 40 wide; 30 of the modern world, 70 in light), 2 worlds not "
              "(-); last carried 640x480 -> 1280x960, 3 carries, 0 colours carried sample for sample; 11 of the "
              "game's 2D draws after the world tested the mask bit (5 in the last frame drawn so), 6 of the world's "
              "own; the set 0.0 MiB, 4 samples a pixel; the materials' mip bias +0.00 (dense ones' -0.50)\n    a "
              "note\n");
}

} // namespace
} // namespace qv
