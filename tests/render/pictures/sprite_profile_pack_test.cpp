// The sprite profile packed as the batch programs' float table.
#include "render/pictures/glow_profile.h"
#include "render/pictures/sprite_profile_pack.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::glow;

TEST(SpriteProfilePackTest, RingsInOneRowAndOutlinesInTheirOwnRows)
{
    const SpriteProfile profile = glow(2);
    std::vector<float> rows;
    ASSERT_EQ(packSpriteProfile(profile, false, rows), 1u) << "the premultiplied form has no outline rows";
    ASSERT_EQ(rows.size(), 48u * 4u);
    // Ring 24: coverage 0.5, its colour halved.
    EXPECT_FLOAT_EQ(rows[24 * 4 + 0], 0.5f);
    EXPECT_FLOAT_EQ(rows[24 * 4 + 1], 0.25f);
    EXPECT_FLOAT_EQ(rows[24 * 4 + 3], 0.5f);

    ASSERT_EQ(packSpriteProfile(profile, true, rows), 65u);
    EXPECT_FLOAT_EQ(rows[24 * 4 + 0], 1.0f) << "the plain form keeps the colour";
    // Direction 32 of outline 1: row 33, texel 1.
    const float* texel = &rows[(33 * 48 + 1) * 4];
    EXPECT_FLOAT_EQ(texel[0], 2.5f);
    EXPECT_FLOAT_EQ(texel[1], 2.0f);
    EXPECT_FLOAT_EQ(texel[2], float(OutlineSpan::middle));
    EXPECT_FLOAT_EQ(texel[3], 2.0f);
    EXPECT_FLOAT_EQ(rows[(33 * 48 + 2) * 4], 0.0f) << "no third outline";

    ASSERT_EQ(packSpriteProfile(glow(0), true, rows), 1u) << "no outlines, one row";
}

} // namespace
} // namespace qv
