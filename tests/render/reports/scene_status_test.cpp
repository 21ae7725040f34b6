// The wide view, insets, atmosphere and mode texts of the reports.
#include "render/frame/wide_view.h"
#include "render/reports/scene_status.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WideViewStatusTest, AQuietWideViewWithNoRemarks)
{
    WideView wide;
    wide.hostAsks = true;
    wide.narrowReason = "no world this frame";
    wide.factor = 1.3333f;
    wide.wideFrames = 5;
    wide.askedNarrow = 2;
    wide.centre = 1;
    wide.left = 2;
    wide.right = 3;
    wide.stretched = 4;
    wide.repeated = 5;
    wide.pastEdge = 6;
    wide.anchored = 7;
    wide.anchorRules = 8;
    wide.sideBars = 9;
    wide.edgeTiles = 10;
    wide.ranPast = 11;
    wide.shakenOff = 12;
    EXPECT_EQ(wideViewStatus(wide, {-40, 0, 400, 240, 4}, false, 1706, 960, "", nullptr),
              "  wide view: host asks (factor 1.3333); last frame 4:3 - no world this frame; on display the mirror; "
              "native targets 1706x960; view x -40.0..360.0 y 0.0..240.0 (4.000 px/unit); 5 frames wide, 2 asked and "
              "drawn 4:3; 2D draws placed 1 centre, 2 left, 3 right, 4 stretched, 5 repeated (6 copies past an edge; "
              "7 by the title's 8 anchor rules, 9 side bars to their edge, 10 tiles of a full-buffer layer stretched "
              "at their edge; 11 reached both edges but ran past one, left where the game put them; 12 full-buffer "
              "layers shaken off the edges, stretched from their own)\n");

    wide.lastWide = true;
    const std::string text = wideViewStatus(wide, {}, true, 0, 0, "made again", " (16:9)");
    EXPECT_EQ(text.rfind("  wide view: host asks (factor 1.3333) (16:9); last frame wide; on display the native "
                         "picture; native targets 0x0 - made again; view",
                         0),
              0u)
        << text;
}

TEST(WideViewStatusTest, TheLatestLargeDrawsFollowTheLine)
{
    WideView wide;
    EXPECT_EQ(wide.largeTwoDReport(), "");
    for (uint64_t i = 1; i <= 30; ++i)
        wide.noteLargeDraw({i, -float(i), float(i) + 0.25f, WideView::Placement(i % 5)});
    const std::string text = wide.largeTwoDReport();
    EXPECT_EQ(text.rfind("    large 2D lately (wide frame: x extent, placed): 7: -7.0..7.2 right; 8: -8.0..8.2 "
                         "stretched;",
                         0),
              0u)
        << text;
    EXPECT_TRUE(text.ends_with(" 29: -29.0..29.2 repeated; 30: -30.0..30.2 centre;\n")) << text;
    const std::string line = wideViewStatus(wide, {}, true, 0, 0, "", nullptr);
    EXPECT_EQ(line.substr(line.size() - text.size()), text) << "the list follows the wide-view line";
}

TEST(SceneStatusTest, TheInsetsLine)
{
    EXPECT_EQ(insetsReport({0, true, true, false, false}, "mirror"), "");
    EXPECT_EQ(insetsReport({2, false, true, false, false}, "mirror"),
              "  insets: 2, none drawn: this backend draws no insets (SceneResolve::Caps::insets)\n");
    const struct {
        InsetSky sky;
        const char* skyText;
    } cases[] = {
        {{1, true, true, true, true}, "the stage's dome as each inset's camera sees it"},
        {{1, true, false, true, false},
         "the backdrop's colour (the frame's sky is drawn through its own camera alone)"},
        {{1, true, false, false, true},
         "the backdrop's colour (the frame's sky is drawn through its own camera alone)"},
        {{1, true, false, false, false}, "the backdrop's colour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insetsReport(c.sky, "mirror 64x32"),
                  std::string("  insets: 1, the last mirror 64x32; their sky ") + c.skyText + "\n");
}

TEST(SceneStatusTest, ModeNames)
{
    EXPECT_STREQ(modeName(0), "console");
    EXPECT_STREQ(modeName(1), "off");
    EXPECT_STREQ(modeName(2), "modern");
    EXPECT_STREQ(modeName(3), "advanced");
    EXPECT_STREQ(modeName(4), "console");
    EXPECT_STREQ(modeName(-1), "console");
}

} // namespace
} // namespace qv
