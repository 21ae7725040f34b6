// The frame report of a stage: every item, present or absent with its reason, and the
// sun's profiles and the round sprites' lines.
#include "render/reports/frame_report.h"

#include "console/draw_cmd.h"
#include "console/vram.h"
#include "render/frame/sprite_shapes.h"
#include "render/pictures/sprite_profile.h"
#include "render/reports/round_sprites.h"
#include "render/sun/sun_on_screen.h"
#include "world/stage/stage_frame.h"
#include "world/stage/sun_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

TEST(FrameReportTest, AnEmptyStageWritesEveryItemAbsent)
{
    StageFrame stage;
    EXPECT_EQ(frameReport(stage), "stage: from nothing, world clock 0.000 s\n"
                                  "  cameras: 0 - nothing can be drawn from this frame\n"
                                  "  projection: none - nothing knows where the picture plane is\n"
                                  "  display: none - no rectangle is being scanned out\n"
                                  "  ramp: none - the renderer's own haze has no distance to measure against\n"
                                  "  haze colour: none - the hardware's far colour stands, which is a tint rather "
                                  "than a haze\n"
                                  "  fog band: none - the fog is the hardware's own ramp\n"
                                  "  sky record: none - the atmosphere has nothing to fit to\n"
                                  "  sky's mask bit: unsaid (the backdrop raises none)\n"
                                  "  sky elements: none - no stars, no horizon bank, no cloud layers\n"
                                  "  sun: none - no light, so the sun stage draws nothing\n"
                                  "  sun record: none - the engine has no sun of its own to draw\n"
                                  "  models: none - nothing placed a model in this world\n"
                                  "  ground: none - the terrain stage leaves the ground to whoever drew it\n");
}

TEST(FrameReportTest, AFilledStageWritesItsItems)
{
    StageFrame stage;
    stage.source = StageSource::stageFolder;
    stage.frame = 42;
    stage.worldClock = 1.25;
    stage.captureDepth = 2;
    stage.cameras.resize(2);
    stage.cameras[0].hasRotation = true;
    stage.cameras[1].hasRotation = true;
    stage.cameras[1].hasPosition = true;
    stage.cameras[1].position[0] = 10;
    stage.cameras[1].position[1] = -2.5f;
    stage.cameras[1].position[2] = 300;
    stage.projection = {true, 256, std::nanf(""), {160, 120}, {0, 8, 320, 232}, {}};
    stage.display = {true, 0, 256, 320, 240, true};
    stage.hasRamp = true;
    stage.ramp[0] = -1200;
    stage.ramp[1] = 0x400000;
    stage.rampH = 256;
    stage.rampFar[0] = 16 * 200;
    stage.rampFar[1] = 16 * 100;
    stage.rampFar[2] = 8;
    stage.rampShare = 0.75;
    stage.rampDistinct = 3;
    stage.hasHaze = true;
    stage.haze[0] = 1, stage.haze[1] = 2, stage.haze[2] = 3;
    stage.hasFogBand = true;
    stage.fogBand = {0.25f, 0.5f, 2, true, true, false};
    stage.hasSky = true;
    stage.skyMaskStated = true;
    stage.skyMaskRaised = true;
    stage.hasSkyElements = true;
    stage.skyElements.stars.resize(5);
    stage.skyElements.slots[4].kind = 1;
    stage.skyElements.slots[20].kind = 2;
    stage.skyElements.slots[21].kind = 2; // past the 21 slots the report counts
    stage.hasSunLight = true;
    stage.sun.drawn = true;
    stage.sun.world[0] = 0, stage.sun.world[1] = -0.5f, stage.sun.world[2] = 0.866f;
    stage.sun.power = 0.0125f;
    stage.sun.primitives = 3;
    stage.sun.size[0] = 4, stage.sun.size[1] = 12;
    stage.hasSunCorona = true;
    stage.sunCorona.ok = true;
    const uint16_t where[8] = {640, 256, 0, 480, 16, 32, 24, 24};
    std::copy(where, where + 8, stage.sunCorona.where);
    stage.sunCorona.centre = "middle";
    stage.hasSunRecord = true;
    stage.sunRecord.hasLight = true;
    stage.sunRecord.lightVector[0] = 100, stage.sunRecord.lightVector[1] = -2000, stage.sunRecord.lightVector[2] = 30;
    stage.sunRecord.measuredAtH = 256;
    stage.sunRecord.elements.resize(4);
    stage.sunRecord.glareBase = true;
    stage.sunRecordProfiles.resize(2);
    stage.scenery.resize(1);
    stage.scenery[0].name = "hangar";
    stage.scenery[0].why = "its package would not read";
    stage.lights.resize(2);
    // The dials as the stage sets them: the first full, the second at half, the third at a
    // quarter, the last off.
    stage.environment.lampDial[1] = 0.5f;
    stage.environment.lampDial[2] = 0.25f;
    stage.environment.lampDial[3] = 0.0f;
    stage.hasTerrain = true;
    stage.terrainName = "valley";
    stage.terrainFolder = "stages/valley";
    stage.groundLevel = -12.5f;
    stage.groundLevelVertices = 9;
    // The model look's own light, counted beside the folder's.
    stage.modelLook.lights.resize(1);
    EXPECT_EQ(frameReport(stage),
              "stage: from a stage folder at frame 42, world clock 1.250 s\n"
              "  cameras: 2 at capture depth 2, the first with a position at 10.0,-2.5,300.0\n"
              "  projection: H 256.0 centre 160.0,120.0 clip 0,8..320,232\n"
              "    the eye's y stretched nan by the pass's transforms (its y row the longer)\n"
              "  display: 0,256 320x240 24-bit\n"
              "  ramp: DQA -1200 DQB 4194304 H 256, far 200,100,0; 75% of the frame's cues, 3 distinct\n"
              "  haze colour: 1,2,3\n"
              "  fog band: 0.250 to 0.500, curve 2.00, from the camera, toward the hardware's far colour\n"
              "  sky record: yes\n"
              "  sky's mask bit: raised by the backdrop\n"
              "  sky elements: 5 stars, 2 layers\n"
              "  sun: present, world 0.000,-0.500,0.866, power 0.0125, from 3 primitives\n"
              "    no angle: 4.0 x 12.0 px in the pixels of whatever drew it, which another lens cannot use\n"
              "    sun profiles: none - the disc and the halo are drawn round, not along the artwork's own curve\n"
              "    halo: page 640,256 clut 0,480 uv 16,32 24x24 about its middle, but with no radius: the folder "
              "carried the curve and not where it ends, so nothing can be placed along it\n"
              "  sun record: no rules, a light; the vector 100,-2000,30, measured at H 256; 4 chain elements; 2 "
              "sprite profiles; a glare without its rules, its colour unknown\n"
              "  models: none - nothing placed a model in this world\n"
              "  scenery: hangar - not drawn: its package would not read\n"
              "  lights: 2 of the folder's own (the model look holds 1); the lamp dials 1.000 0.500 0.250 0.000\n"
              "  ground: valley at stages/valley\n"
              "    the game's own level this frame: -12.500 over 9 vertices\n");

    // Cameras that can be used but have no position, and a reason given for no cameras.
    stage.cameras[1].hasPosition = false;
    EXPECT_NE(frameReport(stage).find("  cameras: 2 at capture depth 2, none with an absolute position - the ground "
                                      "cannot be placed\n"),
              std::string::npos);
    stage.cameras.clear();
    stage.missing(StagePart::cameras) = "the title drew no world";
    EXPECT_NE(frameReport(stage).find("  cameras: 0 - the title drew no world\n"), std::string::npos);
}

TEST(RoundSpritesTest, TheSpriteLineByItsFit)
{
    SpriteProfile sprite;
    sprite.where = {640, 256, 0, 480, 16, 32, 24, 24};
    sprite.reason = SpriteProfileReason::None;
    EXPECT_EQ(describeRoundSprite(sprite), "page 640,256 clut 0,480 uv 16,32 24x24: left to the console, none");
    sprite.reason = SpriteProfileReason::MixedTransparency;
    EXPECT_EQ(describeRoundSprite(sprite),
              "page 640,256 clut 0,480 uv 16,32 24x24: left to the console, opaque and semi-transparent texels in "
              "one sprite");
    sprite.accepted = true;
    sprite.centreName = "corner";
    sprite.radiusScale = 11;
    sprite.residual = 3.25f;
    sprite.peak = 0; // the share is the residual times 100
    sprite.levels = 6;
    sprite.colours = 4;
    EXPECT_EQ(describeRoundSprite(sprite),
              "page 640,256 clut 0,480 uv 16,32 24x24 about its corner, residual 3.2 of a peak 0 (325%), 6 levels "
              "from 4 colours");
    sprite.peak = 200;
    sprite.cutAtCircle = true;
    sprite.outlineKind = OutlineSpan::corner;
    sprite.outlineCount = 5;
    sprite.offRound = 0.125f;
    EXPECT_EQ(describeRoundSprite(sprite),
              "page 640,256 clut 0,480 uv 16,32 24x24 about its corner, residual 3.2 of a peak 200 (2%), 6 levels "
              "from 4 colours, round: ends at the circle its quad holds, 5 outlines, 12.5% off round");

    EXPECT_EQ(describeRoundSprites({}, {}, "    sprite: "), "");
    SpriteProfile other = sprite;
    other.where[0] = 0;
    EXPECT_EQ(describeRoundSprites({&sprite, &other}, {&sprite}, "> "), "> " + describeRoundSprite(other) + "\n> " +
                                                                            describeRoundSprite(sprite) + "\n> " +
                                                                            describeRoundSprite(sprite) + "\n");
}

// The frame builder's sprite fits: one line for each content its sun's sprites were analysed
// by, however many draws read it; none before any was.
TEST(RoundSpritesTest, TheSpriteFitsAreALineForEachContentAnalysed)
{
    SpriteShapes shapes;
    EXPECT_EQ(spriteFitsReport(shapes), "");
    // A 16 x 16 glow at the texture page's corner, bright in the middle, black at its edge,
    // drawn twice as an additive sprite.
    Vram vram;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const double fall = std::max(0.0, 1 - std::hypot(x + 0.5 - 8, y + 0.5 - 8) / 8);
            const uint16_t level = uint16_t(std::lround(31 * fall));
            vram.at(64 + x, y) = level == 0 ? 0 : uint16_t(0x8000 | level | level << 5 | level << 10);
        }
    DrawCmd cmd{};
    cmd.kind = DrawCmd::rectangle;
    cmd.depth = 3;
    cmd.blend = 2;
    cmd.pageX = 64;
    cmd.width = 16;
    cmd.height = 16;
    for (uint32_t sequence : {1u, 2u}) {
        cmd.sequence = sequence;
        shapes.note(vram, cmd, nullptr);
    }
    ASSERT_NE(shapes.answerFor(1), nullptr);
    ASSERT_NE(shapes.answerFor(1)->shape, nullptr);
    const std::string line = describeRoundSprite(*shapes.answerFor(1)->shape);
    EXPECT_EQ(line.rfind("page 64,0 clut 0,0 uv 0,0 16x16 about its ", 0), 0u) << line;
    EXPECT_EQ(spriteFitsReport(shapes), "    sprite: " + line + "\n");
}

TEST(RoundSpritesTest, TheSunOnScreen)
{
    SunOnScreen sun;
    EXPECT_EQ(sun.describe(), "no sun on screen this frame");
    sun.onScreen = true;
    sun.x = 100, sun.y = 50, sun.canvasX = 400, sun.canvasY = 200;
    sun.core = 3, sun.corona = 12.5f, sun.box = 30;
    sun.colour[0] = 1, sun.colour[1] = 0.9f, sun.colour[2] = 0.5f;
    sun.peak = 2;
    sun.power = 0.0015f;
    sun.primitives = 2;
    sun.ghosts = 0.5f;
    sun.ghostPrimitives = 6;
    sun.deposit = 0.0001f;
    SunProfile core; // named about no centre: its middle
    sun.coreProfile = &core;
    sun.coreModulate = 0.75f;
    EXPECT_EQ(sun.describe(),
              "at 100,50 (canvas 400,200)  core 3.0 px  corona 12.5 px (box 30.0)  colour 1.00,0.90,0.50  peak 2.00  "
              "power 0.0015 of a white screen  2 primitives  (no projection to invert: no direction)  ghosts 0.50 "
              "over 6 primitives, depositing 0.00010 of a white screen  [core middle modulate 0.750, halo no profile "
              "modulate 0.000]");
    sun.hasProjection = true;
    sun.direction[2] = 1;
    sun.h = 256;
    sun.offsetX = 160, sun.offsetY = 120;
    EXPECT_NE(sun.describe().find("2 primitives  view direction 0.0000,0.0000,1.0000 (H 256, offset 160,120)  ghosts"),
              std::string::npos)
        << sun.describe();
}

} // namespace
} // namespace qv
