// Words for how the GTE coloured a model and how the sun law matched the game's sprites.
#include "render/gte_light_tally.h"
#include "render/reports/description_texts.h"
#include "render/sun_law_match.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DescriptionTextsTest, GteLighting)
{
    const struct {
        GteLightTally tally;
        bool lit;
        bool alreadyTaken;
        const char* text;
        bool taken;
    } cases[] = {
        {{10, 4, 0, 0, {}}, false, false, "none (of its 10 corners, 4 the air's, none another ramp's)", false},
        {{10, 0, 5, 2048, {16 * 255, 0, 8 * 255}},
         false,
         false,
         "none - too few: toward 1.000 0.000 0.500 by 0.500, 5 of its 10 corners (the rest keep their baked colour)",
         false},
        {{10, 0, 5, 2048, {16 * 255, 0, 8 * 255}},
         false,
         true,
         "toward 1.000 0.000 0.500 by 0.500, 5 of its 10 corners (most of them)",
         true},
        {{10, 0, 6, 2048, {16 * 255, 0, 8 * 255}},
         false,
         false,
         "toward 1.000 0.000 0.500 by 0.500, 6 of its 10 corners (most of them)",
         true},
        {{10, 0, 1, 9000, {99999, -5, 16 * 255}},
         true,
         false,
         "toward 1.000 0.000 1.000 by 1.000, 1 of its 10 corners (lit by the GTE, its baked part's)",
         true},
    };
    for (const auto& c : cases) {
        GteTint tint;
        tint.taken = c.alreadyTaken;
        std::string text;
        describeGteLighting(c.tally, c.lit, tint, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(tint.taken, c.taken) << c.text;
    }
}

TEST(DescriptionTextsTest, SunLawMatch)
{
    SunLawMatch match{4, 5, 3, 2, 1, 2, 7, -3, 0, 0, ""};
    EXPECT_EQ(describeSunLawMatch(match), "law 4 sprites, game 5: 3 paired, 2 identical; 1 the law's alone, 2 the "
                                          "game's; the worst pair 7 px and -3 levels apart");
    match.projected = 12;
    match.gameOwn = 9;
    match.firstDifference = "sprite 2 is 7 px to the left";
    EXPECT_EQ(describeSunLawMatch(match), "law 4 sprites, game 5: 3 paired, 2 identical; 1 the law's alone, 2 the "
                                          "game's; the worst pair 7 px and -3 levels apart; 9 of 12 projected corners "
                                          "the game's own records; first: sprite 2 is 7 px to the left");
}

} // namespace
} // namespace qv
