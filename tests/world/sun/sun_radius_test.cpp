#include "world/stage/sun_light.h"
#include "world/stage/sun_profile.h"
#include "world/sun/sun_radius.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// A core whose brightest channel holds these values at the first radii, 0 beyond.
SunProfile coreOf(std::initializer_list<float> values)
{
    SunProfile p;
    int i = 0;
    for (float v : values) {
        p.points[i].g = v;
        p.points[i].r = v / 2.0f;
        ++i;
    }
    return p;
}

TEST(SunRadiusTest, AngleSizeAndProfile)
{
    const SunProfile falls = coreOf({1.0f, 1.0f, 0.8f, 0.2f}); // through 0.5 at 2 + 0.3 / 0.6
    const SunProfile flat = [] {
        SunProfile p;
        for (SunProfile::Point& point : p.points)
            point.b = 1.0f;
        return p;
    }();
    const SunProfile dark;
    const SunProfile dimCentre = coreOf({0.4f, 1.0f}); // rising from below half is no fall
    struct Case {
        const char* name;
        float angle, size, h;
        const SunProfile* given;
        const SunProfile* own;
        float radius;
    };
    const float scale = std::sqrt(2.0f) * 2.5f / 47.0f;
    const Case cases[] = {
        {"the mean sun", 0, 0, 0, nullptr, nullptr, 0.00465f},
        {"the stage's angle", 0.01f, 30, 100, nullptr, nullptr, 0.01f},
        {"size over lens", 0, 3, 200, nullptr, nullptr, 0.015f},
        {"no size: the mean sun", 0, 0, 200, nullptr, nullptr, 0.00465f},
        {"a negative size: the mean sun", 0, -3, 200, nullptr, nullptr, 0.00465f},
        {"the given core's half peak", 0.01f, 0, 0, &falls, &flat, 0.01f * scale},
        {"the sun's own core", 0.01f, 0, 0, nullptr, &falls, 0.01f * scale},
        {"never falls to half", 0.01f, 0, 0, &flat, nullptr, 0.01f},
        {"a dark core", 0.01f, 0, 0, &dark, nullptr, 0.01f},
        {"a dim centre", 0.01f, 0, 0, &dimCentre, nullptr, 0.01f * std::sqrt(2.0f) * (1.0f + 0.5f / 1.0f) / 47.0f},
    };
    for (const Case& c : cases) {
        SunLight sun;
        sun.angle[0] = c.angle;
        sun.size[0] = c.size;
        sun.h = c.h;
        sun.coreProfile = c.own;
        EXPECT_NEAR(sunAngularRadius(sun, c.given), c.radius, 1e-7f) << c.name;
    }
}

TEST(SunRadiusTest, ProjectedDirection)
{
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float ahead[3] = {0.3f, -0.2f, 0.5f};
    float x = -1.0f, y = -1.0f, inCamera[3] = {};
    ASSERT_TRUE(projectDirection(ahead, level, 100.0f, 160.0f, 120.0f, x, y, inCamera));
    EXPECT_FLOAT_EQ(x, 160.0f + 60.0f);
    EXPECT_FLOAT_EQ(y, 120.0f - 40.0f);
    EXPECT_FLOAT_EQ(inCamera[0], 0.3f);
    EXPECT_FLOAT_EQ(inCamera[2], 0.5f);
    ASSERT_TRUE(projectDirection(ahead, level, 100.0f, 0.0f, 0.0f, x, y, nullptr));

    // Exactly 0.001 in front counts as behind, here and in the sun's placing.
    const float grazing[3] = {1.0f, 0.0f, 0.001f};
    x = y = -1.0f;
    EXPECT_FALSE(projectDirection(grazing, level, 100.0f, 0.0f, 0.0f, x, y, nullptr));
    EXPECT_EQ(x, -1.0f);
    SunLight sun;
    sun.worldGiven = true;
    std::copy(grazing, grazing + 3, sun.world);
    EXPECT_FALSE(sun.placeThrough(level, 100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(sun.drawn);
}

} // namespace
} // namespace qv
