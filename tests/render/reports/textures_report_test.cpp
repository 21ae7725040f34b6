// The textures report's lines.
#include "render/reports/textures_report.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TexturesReportTest, LinesFeedbackAndExport)
{
    RendererOptions options;
    options.modernLines = true;
    TexturesReportInputs in;
    in.packStatus = "  texture pack: none\n";
    in.options = &options;
    in.moviePacksStatus = "  movie packs: none\n";
    EXPECT_EQ(texturesReport(in),
              "  texture pack: none\n"
              "  lines: modern.lines asks for strips, but this backend draws the line unit's steps "
              "(SceneResolve::Caps::lines)\n"
              "  movie packs: none\n"
              "  framebuffer feedback: this backend does not read its own pictures (SceneResolve::Caps::feedback), so "
              "a sprite reading an earlier frame is drawn from the console's copy\n");

    options.linesWordKnown = false;
    in.readsOwnPictures = true;
    in.exportState = "running into dumps";
    in.exportWritten = 12;
    in.exportStoreEntries = 40;
    in.exportFramesLeft = 1;
    EXPECT_EQ(texturesReport(in),
              "  texture pack: none\n"
              "  lines: modern.lines was not a value this build knows - the console's steps\n"
              "  movie packs: none\n"
              "  framebuffer feedback: the title names no pictures a sprite reads (its profile's feedback_pictures), "
              "so a sprite reading an earlier frame is drawn from the console's copy\n"
              "  texture export: running into dumps, 12 written this run (40 in the store), 1 drawn frame to go\n");

    options.linesWordKnown = true;
    in.drawsLineStrips = true;
    in.feedbackPictures = 2;
    in.exportFramesLeft = 0;
    in.exportNote = "the first failure: a full disk";
    EXPECT_EQ(texturesReport(in),
              "  texture pack: none\n"
              "  movie packs: none\n"
              "  texture export: running into dumps, 12 written this run (40 in the store), 0 drawn frames to go; "
              "the first failure: a full disk\n");
    in.spritesReadingPictures = 5;
    in.throughCopiedPalette = 1;
    in.drawnFromConsole = 2;
    in.palettesNotDrawn = 3;
    in.options = nullptr;
    in.exportState.clear();
    EXPECT_EQ(texturesReport(in),
              "  texture pack: none\n"
              "  movie packs: none\n"
              "  framebuffer feedback: 5 sprites read a picture this backend drew (docs/WIDESCREEN.md, decision 4), 1 "
              "of them through a palette copied from it, 2 draws of them from the console's copy for want of one, 3 "
              "of the palette's not drawn for want of one (drawsWith)\n");
}

} // namespace
} // namespace qv
