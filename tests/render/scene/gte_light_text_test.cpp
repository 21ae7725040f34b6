// Words for how the GTE coloured a model and how the sun law matched the game's sprites.
#include "render/scene/gte_light_tally.h"
#include "render/scene/gte_light_text.h"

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

} // namespace
} // namespace qv
