// The title profile's anchor rules as the wide view's rules.
#include "render/display/display_map.h"
#include "render/frame/wide_rules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WideRulesTest, AnchorRulesKeepTheirMatchAndGiveTheirPlacementsRating)
{
    using X = TitleProfile::AnchorX;
    std::vector<TitleProfile::AnchorRule> anchors(5);
    const X modes[] = {X::center, X::left, X::right, X::stretch, X::repeat};
    for (size_t i = 0; i < anchors.size(); ++i)
        anchors[i].xMode = modes[i];
    anchors[1].texHash = 0xABCD;
    anchors[1].size[0] = 16;
    anchors[1].size[1] = 240;
    anchors[1].region[0] = 0;
    anchors[1].region[1] = 0;
    anchors[1].region[2] = 32;
    anchors[1].region[3] = 240;
    using Y = TitleProfile::AnchorY;
    const Y rows[] = {Y::center, Y::top, Y::bottom, Y::stretch, Y::center};
    for (size_t i = 0; i < anchors.size(); ++i)
        anchors[i].yMode = rows[i];
    const std::vector<WideView::Rule> rules = wideRulesOf(anchors);
    ASSERT_EQ(rules.size(), 5u);
    const uint8_t ratings[] = {0, 1, 2, 3, 4};
    const WideView::Rows placed[] = {WideView::Rows::asDrawn, WideView::Rows::top, WideView::Rows::bottom,
                                     WideView::Rows::stretch, WideView::Rows::asDrawn};
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].rating, ratings[i]) << i;
        EXPECT_EQ(rules[i].rows, placed[i]) << i;
    }
    EXPECT_EQ(rules[0].x0, -1) << "no region: anywhere";
    EXPECT_EQ(rules[0].width, -1);
    EXPECT_EQ(rules[1].texture, 0xABCDu);
    EXPECT_EQ(rules[1].width, 16);
    EXPECT_EQ(rules[1].x1, 32);
    EXPECT_EQ(rules[1].y1, 240);

    // The left rule carries a 16-pixel bar of its texture at the display's left to the edge.
    WideView wide;
    wide.rules = {rules[1]};
    DisplayMap map;
    map.originX = -160.0f;
    map.width = 640.0f;
    map.height = 240.0f;
    map.spanLeft = 0.0f;
    map.spanRight = 320.0f;
    float from = 0.0f, to = 0.0f;
    EXPECT_EQ(wide.classify(true, 0, 16, 0, 240, 0xABCD, map, false, true, false, from, to), 1);
    EXPECT_EQ(wide.classify(true, 0, 16, 0, 240, 0x1234, map, false, true, false, from, to), 0)
        << "another texture: the edges decide, and a textured bar is not fill-like";
}

} // namespace
} // namespace qv
