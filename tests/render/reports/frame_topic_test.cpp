// The frame topic's lines from a scene resolve set here: the fog line with and without a
// title module, the build lines and their worst cleared by asking, the ground under the
// composite, the scenery and camera lines and the object list.
#include "render/reports/frame_topic.h"

#include "core/demo_title.h"
#include "core/scene_parts.h"
#include "render/frame/scene_resolve.h"
#include "render/reports/haze_report.h"
#include "render/reports/sky_topic.h"
#include "render/sky/fog.h"
#include "world/host/resolved_model.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameTopicTest, BeforeAnyFrameWithNeitherOptionsNorATitle)
{
    SceneResolve scene;
    EXPECT_EQ(
        frameTopic(scene),
        "  fog: vertex console (0 colours taken from their depth-cue event, 0 left alone because their ramp was "
        "not the frame's atmosphere, 0 because their frame had none), texture console (0 primitives through "
        "the unstaged palette, 0 left alone with the palette where its own upload put it, no title module)\n"
        "    live palettes (world/ground/live_palettes.h): 0 words of the kept palettes changed by the game (0 "
        "written the last frame), 0 changes over 0 frames\n"
        "  atmosphere: off - no depth cue has been seen, so no distance to measure against\n"
        "    off: the picture is whatever the game's own fog left; 0 of the last frame's 0 3D batches hazed (0 "
        "over the run), 0 frames with a ramp\n"
        "  sun: console (not asked, no title module)\n"
        "  sky: console (not asked, no title module)\n"
        "  terrain: console (not asked, no title module)\n"
        "  aircraft (modern.objects = ?), as of the last frame the game drew: the title has no model registry\n"
        "    stores: the title read none\n"
        "    no object of the title's in the frame drawn\n"
        "  object list (render/scene/object_list.h): 0 models the last frame built, 0 with the pose they were drawn "
        "at the frame drawn before, 0 new, 0 without an identity, 0 whose identity another took, 0 put "
        "elsewhere (no history); 0 identities kept (0 the title's objects, 0 bodies, 0 stores, 0 the host's); 0 "
        "frames built, 0 of them drawn, 0 built and never drawn (their poses not kept), 0 let go; 0 put "
        "elsewhere in all\n"
        "  stage take: no stage frame taken\n");
}

// The demo's title lays down no palette or effect rules, describes its sky's dome and binds its
// course to its stage: the fog, sun, terrain and sky lines name them, where an empty answer would leave an empty
// element.
TEST(FrameTopicTest, TheDemosTitleNamesItsRulesAndItsDome)
{
    DemoTitle title;
    RendererOptions options;
    options.sunMode = SunMode::advanced;
    options.skyMode = SkyMode::modern;
    SceneResolve scene;
    scene.options = &options;
    scene.title = &title;
    const std::string topic = frameTopic(scene);
    EXPECT_NE(topic.find(" put it, no palette rules)\n"), std::string::npos) << topic;
    EXPECT_NE(topic.find("  sun: advanced (nothing matched, no effect rules)\n"), std::string::npos) << topic;
    EXPECT_NE(topic.find(", 1 course bound to its stage folder, title/QVDM-00001/stage, while the race runs)\n"),
              std::string::npos)
        << topic;
    const std::string sky = skyTopic(scene);
    EXPECT_NE(sky.find("  sky: modern (nothing matched, the race's sky dome from its sky colour and its horizon, read "
                       "live"),
              std::string::npos)
        << sky;
}

// The identities kept are those of the frame drawn, which the next frame carries, by kind.
TEST(FrameTopicTest, TheObjectListKeepsTheDrawnFramesIdentities)
{
    SceneResolve scene;
    std::vector<ResolvedModel> models(2);
    models[0].identity = 1ull << 56 | 7;
    models[1].identity = 4ull << 56 | 2;
    scene.stageTake.objects.carryPoses(models, 1, nullptr);
    scene.stageTake.objects.commit();
    EXPECT_NE(frameTopic(scene).find(
                  "  object list (render/scene/object_list.h): 2 models the last frame built, 0 with the pose they "
                  "were drawn at the frame drawn before, 2 new, 0 without an identity, 0 whose identity another "
                  "took, 0 put elsewhere (no history); 2 identities kept (1 the title's objects, 0 bodies, 0 "
                  "stores, 1 the host's); 1 frames built, 1 of them drawn, 0 built and never drawn"),
              std::string::npos)
        << frameTopic(scene);
}

TEST(FrameTopicTest, TheBuildLinesAndTheWorstClearedByAsking)
{
    BuildTimings timings;
    EXPECT_EQ(buildTimingsReport(timings), "");
    timings.note({1, 2, 3, 0.5f}, 40, 900);
    timings.note({0.25f, 0.25f, 0.25f, 0.25f}, 41, 800);
    EXPECT_EQ(buildTimingsReport(timings),
              "    the frame's build, the last (frame 41, 800 primitives): 1.00 ms - before the cameras 0.25, the "
              "cameras and objects 0.25, the walk 0.25, after it 0.25\n"
              "    the frame's build, the worst since asked (frame 40, 900 primitives): 6.50 ms - before the cameras "
              "1.00, the cameras and objects 2.00, the walk 3.00, after it 0.50\n");
    EXPECT_EQ(buildTimingsReport(timings),
              "    the frame's build, the last (frame 41, 800 primitives): 1.00 ms - before the cameras 0.25, the "
              "cameras and objects 0.25, the walk 0.25, after it 0.25\n"
              "    the frame's build, the worst since asked (frame 0, 0 primitives): 0.00 ms - before the cameras "
              "0.00, the cameras and objects 0.00, the walk 0.00, after it 0.00\n");
}

TEST(FrameTopicTest, TheHazeByTheCueSeen)
{
    FogBand band;
    band.cue.dqa = -1200;
    band.cue.dqb = 0x1400000;
    band.cue.h = 256;
    band.cue.farColour[0] = 16 * 200;
    band.cue.farColour[1] = 16 * 100;
    band.cue.farColour[2] = 16 * 50;
    band.cue.uses = 9;
    band.cueRecords = 1;
    band.lastFrameBatches = 40;
    band.lastFrameHazed = 12;
    band.batchesHazed = 500;
    band.framesWithCue = 30;
    const std::string depths = "clear to " + std::to_string(band.cue.depthAt(0)) + ", complete at " +
                               std::to_string(band.cue.depthAt(4096));
    EXPECT_EQ(hazeReport(band, false),
              "  atmosphere: off - the game's own ramp: " + depths +
                  ", far colour 200,100,50 (DQA -1200 DQB 20971520 H 256)\n    off: the picture is whatever the "
                  "game's own fog left; 12 of the last frame's 40 3D batches hazed (500 over the run), 30 frames "
                  "with a ramp\n");
    band.cueRecords = 3;
    band.cueShare = 0.5;
    band.cueOverflow = true;
    EXPECT_NE(hazeReport(band, false)
                  .find("H 256, 3 ramps that frame and more than the record holds, this one over "
                        "50% of the cues)\n"),
              std::string::npos);
    RendererOptions options;
    options.fog = true;
    band.options = &options;
    const std::string on = hazeReport(band, true);
    EXPECT_TRUE(on.starts_with("  atmosphere: on")) << on;
    EXPECT_EQ(on.find("off: the picture"), std::string::npos);
}

TEST(FrameTopicTest, TheCountedLines)
{
    SceneResolve scene;
    RendererOptions options;
    options.vertexFogOff = true;
    options.modernMotion = true;
    scene.options = &options;
    scene.coloursFromEvent = 5;
    scene.palettesKept = 2;
    scene.washes = 3;
    scene.washed = true;
    scene.washMisses = 1;
    scene.sceneryPlaced = 7;
    scene.sceneryMissed = 2;
    scene.sceneryMissFrame = 99;
    scene.sceneryMiss = "the camera had no position";
    scene.titleCameras.rebuilt = 4;
    scene.titleCameras.refusals = 1;
    scene.titleCameras.refusedFrame = 12;
    scene.titleCameras.corrections[0] = 0.5f;
    scene.titleCameras.corrections[1] = -1.25f;
    scene.titleCameras.largestCorrection = 2;
    const std::string text = frameTopic(scene);
    for (const char* line :
         {"  fog: vertex off (5 colours taken from their depth-cue event, 0 left alone because their ramp was not the "
          "frame's atmosphere, 0 because their frame had none), texture console (0 primitives through the unstaged "
          "palette, 2 left alone with the palette where its own upload put it, no title module)\n",
          "    under the composited ground, below where the backdrop stopped: the haze's colour, 3 frames, this one; "
          "withheld 1 frames, their backdrop leaving the mask bit clear or unmeasured (the sky's mask bit "
          "unmeasured)\n",
          "  scenery: the stage's scenery was the world in 7 frames; 2 had it ready and could not place it, the game's "
          "own drawing standing - the last at frame 99: the camera had no position\n",
          "  camera (modern.motion): the world drawn through the title's camera without its rounding in 4 frames, the "
          "game's own in 1 - the last at frame 12: ?\n",
          "    the last rebuilt (?): pitch +0.50, heading -1.25, roll +0.00 of the title's angle units from the game's "
          "rounded camera; the most 2.00; the game's own geometry carried with it: not this frame\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    options.motionWordKnown = false;
    EXPECT_NE(frameTopic(scene).find("  camera (modern.motion): modern.motion was not a value this build knows - the "
                                     "game's camera\n"),
              std::string::npos);
    options.motionWordKnown = true;
    options.modernMotion = false;
    EXPECT_EQ(frameTopic(scene).find("  camera"), std::string::npos);
    // The atmosphere's section under the advanced sky only.
    EXPECT_EQ(frameTopic(scene).find("    atmosphere:"), std::string::npos);
    options.skyMode = SkyMode::physical;
    scene.atmosphere.options = &options;
    EXPECT_NE(frameTopic(scene).find("    atmosphere: no sky record from the title this frame\n"), std::string::npos);
}

TEST(FrameTopicTest, TheSunLineSaysWhatBecameOfEachPart)
{
    RendererOptions options;
    options.sunMode = SunMode::modern;
    SceneResolve scene;
    scene.options = &options;
    const auto sunLineOf = [&scene] {
        const std::string text = frameTopic(scene);
        const size_t at = text.find("  sun: ");
        return text.substr(at, text.find('\n', at) - at + 1);
    };
    // A law count with no part seen starts the list with "; ".
    scene.sunLaw.greysReplaced = 3;
    EXPECT_EQ(sunLineOf(),
              "  sun: modern (; 3 screen-wide greys the engine's from the title's law, no title module)\n");
    uint8_t body = 0;
    uint8_t glare = 0;
    ASSERT_TRUE(partFromName("sun_body", PartGroup::sun, body));
    ASSERT_TRUE(partFromName("sun_glare", PartGroup::sun, glare));
    scene.tallies[size_t(PartTally::handled)][body] = 2;
    scene.tallies[size_t(PartTally::taken)][body] = 2;
    scene.tallies[size_t(PartTally::handled)][glare] = 4;
    scene.sunDrawnFromLaw[2] = 4;
    scene.sunLaw.greysReplaced = 0;
    options.sunWordKnown = false;
    options.badKeys = "modern.sun_size";
    EXPECT_EQ(sunLineOf(), "  sun: modern (sun_body 2 replaced by the sun stage, sun_glare 4 shapes, not sprites, 4 of "
                           "them the engine's from the title's law, no title module, counted since modern.sun was last "
                           "moved, the setting was not a value this build knows, and modern.sun_size could not be "
                           "read and took the default)\n");
}

} // namespace
} // namespace qv
