#include "render/sun/sun_sprite_table.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

SunSpriteFit fit(float radius, std::vector<float> positions, std::vector<float> values)
{
    SunSpriteFit f;
    for (int i = 0; i < SunSpriteFit::levelCount; ++i) {
        f.levels[i] = {float(i), 1.0f, 2.0f, 0.5f};
        f.weights[i] = 0.25f * float(i % 4);
    }
    f.radius = radius;
    f.outlines = true;
    f.outlineCount = uint8_t(positions.size());
    for (size_t k = 0; k < positions.size(); ++k) {
        f.outlinePositions[k] = positions[k];
        for (int a = 0; a < SunSpriteFit::angles; ++a)
            f.outlineValues[k][a] = values[k] + float(a);
    }
    return f;
}

TEST(SunSpriteTableTest, OneRowOfLevels)
{
    struct Case {
        const char* what;
        SunSpriteFit fit;
        bool scaled;
    };
    SunSpriteFit noFlag = fit(1.0f, {0.5f}, {1.0f});
    noFlag.outlines = false;
    const Case cases[] = {{"scaled", fit(1.0f, {0.5f}, {1.0f}), true},
                          {"no outline flag", noFlag, false},
                          {"no outlines", fit(1.0f, {}, {}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Float4> rows(500, Float4{9, 9, 9, 9});
        ASSERT_EQ(packSunSpriteTable(c.fit, c.scaled, rows), 1u);
        ASSERT_EQ(rows.size(), 48u);
        for (int i = 0; i < 48; ++i) {
            const float w = c.scaled ? c.fit.weights[i] : 1.0f;
            const Float4 want = c.scaled ? Float4{float(i) * w, w, 2.0f * w, w} : Float4{float(i), 1, 2, 0.5f};
            EXPECT_EQ(rows[i], want) << i;
        }
    }
}

// Positions j / (47 x radius): with 47 x radius = 10, entry j samples the outline at j / 10.
TEST(SunSpriteTableTest, OutlineRowsPerAngle)
{
    const float radius = 10.0f / 47.0f;
    struct Case {
        const char* what;
        SunSpriteFit fit;
        std::vector<std::pair<int, float>> entries; // entry and its value at angle 0
    };
    const Case cases[] = {
        {"two outlines", fit(radius, {0.2f, 0.6f}, {0.0f, 4.0f}), {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {6, 4}, {47, 4}}},
        {"three outlines",
         fit(radius, {0.2f, 0.4f, 0.8f}, {0.0f, 10.0f, 30.0f}),
         {{3, 5}, {4, 10}, {6, 20}, {8, 30}, {9, 30}}},
        {"radius 0 samples at 0", fit(0.0f, {0.2f, 0.6f}, {7.0f, 4.0f}), {{0, 7}, {20, 7}, {47, 7}}},
        {"one outline", fit(radius, {0.5f}, {3.0f}), {{0, 3}, {47, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Float4> rows;
        ASSERT_EQ(packSunSpriteTable(c.fit, false, rows), 65u);
        ASSERT_EQ(rows.size(), 65u * 48u);
        EXPECT_EQ(rows[5], (Float4{5, 1, 2, 0.5f}));
        for (const auto& [entry, value] : c.entries) {
            for (int angle : {0, 1, 63}) {
                const Float4& got = rows[(angle + 1) * 48 + entry];
                EXPECT_NEAR(got[0], value + float(angle), 1e-4) << "entry " << entry << " angle " << angle;
                EXPECT_EQ(got[1], 0.0f);
                EXPECT_EQ(got[2], 0.0f);
                EXPECT_EQ(got[3], 1.0f);
            }
        }
    }
}

} // namespace
} // namespace qv
