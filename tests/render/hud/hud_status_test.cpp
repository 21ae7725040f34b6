// The HUD stage's line in the renderer reports.
#include "core/title_module.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class WordyTitle : public TitleModule {
public:
    std::string hudStatus() const override { return "the race HUD's record is not in memory"; }
};

// A modern HUD drawn over the console's: the overlay can draw and has started.
HudStage drawnStage(const RendererOptions& options)
{
    HudStage stage;
    stage.settings = &options;
    stage.overlayAble = stage.overlayStarted = stage.recreated = true;
    stage.drawn = true;
    stage.shapeCount = 12;
    stage.readsBackUsed = 1;
    stage.primitivesLeftOut = 9;
    stage.counts.frames = 40;
    stage.counts.leftOut = 360;
    return stage;
}

TEST(HudStatusTest, TheConsolesHud)
{
    HudStage stage;
    EXPECT_EQ(stage.status(1, 2, 3, 4), "hud: console (the game's own)\n") << "no options";
    RendererOptions options;
    options.hudWordKnown = false;
    stage.settings = &options;
    EXPECT_EQ(stage.status(1, 2, 3, 4),
              "hud: console (the game's own) - the value in the settings is not one this build knows\n");
}

TEST(HudStatusTest, TheFiguresOfTheTargetLandInTheirPlaces)
{
    RendererOptions options;
    options.hudMode = LayerMode::modern;
    const HudStage stage = drawnStage(options);
    // Triangles, samples, width, height: four numbers that cannot be mistaken for each other.
    EXPECT_EQ(stage.status(345, 4, 1280, 960),
              "hud: modern; the game's own HUD hidden this frame, 9 of its primitives left out (360 over 40 frames); "
              "drawn yes: 12 shapes, 345 triangles at 1280x960, 4x multisampled, from the state 1 read(s) old\n");
}

TEST(HudStatusTest, EveryPartOfTheDrawnHud)
{
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    options.hudPicturesKnown = false;
    HudStage stage = drawnStage(options);
    stage.counts.gameHudShown = true;
    stage.towardVsync = 300; // a next state in hand, not moved toward
    stage.recorded = true;
    stage.drawCalls = 4;
    stage.lastDrawMs = 0.5;
    stage.drawMsTotal = 3.0;
    stage.counts.lateCounted = 8;
    stage.counts.lateFrames = 2;
    stage.counts.lateThisFrame = 3;
    stage.presentsLeftBare = 5;
    stage.counts.captionPresents = 6;
    stage.captionSet = true;
    stage.reason = "the race's HUD";
    EXPECT_EQ(stage.status(10, 1, 640, 480),
              "hud: advanced; the game's own HUD shown this frame, 9 of its primitives left out (360 over 40 frames); "
              "drawn yes: 12 shapes, 10 triangles at 640x480, 1x multisampled, from the state 1 read(s) old, the "
              "next in hand, as recorded; modern.hud_pictures is not a value this build knows: the title's pictures "
              "drawn; the title's draw 0.500 ms on the CPU (mean 0.750 over 4); 3 of the game's own primitives "
              "painted after its HUD began this frame, under the replacement now (2 on 8 frames); 5 presents left "
              "the HUD out and drew nothing; a caption set as text on 6 presents, this one among them; the race's "
              "HUD\n");

    options.hudPicturesKnown = true;
    options.hudPicturesEnhanced = false;
    stage.towardAmount = 0.25f;
    stage.recorded = false;
    stage.drawCalls = 0;
    stage.counts = {};
    stage.reason.clear();
    stage.presentsLeftBare = 0;
    EXPECT_EQ(stage.status(10, 1, 640, 480),
              "hud: advanced; the game's own HUD hidden this frame, 9 of its primitives left out (0 over 0 frames); "
              "drawn yes: 12 shapes, 10 triangles at 640x480, 1x multisampled, from the state 1 read(s) old, moved "
              "toward the next; the game's own texels drawn in place of the title's pictures\n");
}

TEST(HudStatusTest, TheConsolesHudDrawnInsteadSaysWhy)
{
    RendererOptions options;
    options.hudMode = LayerMode::modern;
    HudStage stage;
    stage.settings = &options;
    stage.reason = "the overlay has not started";
    EXPECT_EQ(stage.status(0, 0, 0, 0),
              "hud: modern asked for, console drawn: the overlay has not started (no title module)\n");
    WordyTitle title;
    stage.title = &title;
    stage.readCounts.refused = 3;
    stage.counts.captionPresents = 1;
    EXPECT_EQ(stage.status(0, 0, 0, 0),
              "hud: modern asked for, console drawn: the overlay has not started (the race HUD's record is not in "
              "memory); 3 reads refused as states the title cannot draw; a caption set as text on 1 presents\n");
    // A title with nothing to say about its HUD leaves no empty brackets.
    TitleModule silent;
    stage.title = &silent;
    stage.readCounts.refused = 0;
    stage.counts.captionPresents = 0;
    EXPECT_EQ(stage.status(0, 0, 0, 0), "hud: modern asked for, console drawn: the overlay has not started\n");
}

} // namespace
} // namespace qv
