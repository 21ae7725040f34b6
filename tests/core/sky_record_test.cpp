#include "core/sky_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace qv {
namespace {

SkyRecord layeredSky()
{
    SkyRecord sky;
    SkyRecord::Layer layer;
    layer.height = 100.0f;
    layer.towardSun[0] = 1;
    layer.towardSun[1] = 2;
    layer.towardSun[2] = 3;
    layer.awayFromSun[0] = 4;
    layer.awayFromSun[1] = 5;
    layer.awayFromSun[2] = 6;
    layer.turns = true;
    sky.layers.push_back(layer);
    return sky;
}

TEST(SkyRecordHashTest, KnownValues)
{
    EXPECT_EQ(SkyRecord::hashOf(SkyRecord()), 0x6fd749ec4c93deb5ull);
    EXPECT_EQ(SkyRecord::hashOf(layeredSky()), 0x1a73ee926fd7e849ull);
}

TEST(SkyRecordHashTest, WhatTellsSkiesApart)
{
    const SkyRecord base = layeredSky();
    const uint64_t hash = SkyRecord::hashOf(base);
    struct Change {
        const char* what;
        void (*apply)(SkyRecord&);
        bool differs;
    } changes[] = {
        {"the name", [](SkyRecord& s) { s.name = "dusk"; }, false},
        {"the stored hash", [](SkyRecord& s) { s.hash = 77; }, false},
        {"dome corners of a sky that is no dome",
         [](SkyRecord& s) {
             s.domeCorners.push_back({{1, 2, 3}, {4, 5, 6}});
             s.domeFade = 0.5f;
         },
         false},
        {"one colour byte of a layer", [](SkyRecord& s) { s.layers[0].awayFromSun[2] = 7; }, true},
        {"a layer's glow flag", [](SkyRecord& s) { s.layers[0].glows = true; }, true},
        {"the zenith", [](SkyRecord& s) { s.zenith[1] = 9; }, true},
        {"the ground's flag", [](SkyRecord& s) { s.hasGround = true; }, true},
        {"the sun's elevation", [](SkyRecord& s) { s.sunAt[1] = 10.0f; }, true},
        {"metres per unit", [](SkyRecord& s) { s.metresPerUnit = 0.2f; }, true},
        {"a zenith sample", [](SkyRecord& s) { s.zenithAt.push_back({}); }, true},
        {"a haze sample", [](SkyRecord& s) { s.hazeAt.push_back({}); }, true},
        {"the dome shape", [](SkyRecord& s) { s.shape = SkyRecord::Shape::dome; }, true},
    };
    for (const Change& change : changes) {
        SkyRecord changed = base;
        change.apply(changed);
        EXPECT_EQ(SkyRecord::hashOf(changed) != hash, change.differs) << change.what;
    }
    SkyRecord dome = base;
    dome.shape = SkyRecord::Shape::dome;
    SkyRecord cornered = dome;
    cornered.domeCorners.push_back({{1, 2, 3}, {4, 5, 6}});
    EXPECT_NE(SkyRecord::hashOf(dome), SkyRecord::hashOf(cornered));
}

SkyRecord domeOf(std::initializer_list<std::array<float, 3>> directions)
{
    SkyRecord sky;
    int level = 100; // 100, 200, 250
    for (const auto& d : directions) {
        SkyRecord::DomeCorner c;
        std::copy(d.begin(), d.end(), c.direction);
        c.colour[0] = c.colour[1] = c.colour[2] = uint8_t(level);
        level = std::min(level + 100, 250);
        sky.domeCorners.push_back(c);
    }
    return sky;
}

TEST(SkyRecordTest, DomeOnTheScreen)
{
    const float straight[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SkyRecord::DomeLens lens;
    lens.present = true;
    lens.h = 100.0f;
    lens.yStretch = 2.0f;
    lens.centre[0] = 160.0f;
    lens.centre[1] = 120.0f;
    std::vector<ColouredVertex> out{ColouredVertex{}};

    // Wholly in front: one triangle, y stretched.
    SkyRecord::projectDome(domeOf({{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}), straight, lens, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[1].x, 260.0f);
    EXPECT_FLOAT_EQ(out[2].y, 220.0f);
    EXPECT_EQ(out[2].blue, 250);

    // Wholly behind the near plane: nothing.
    SkyRecord::projectDome(domeOf({{0, 0, 0.001f - 1e-6f}, {1, 0, -1}, {0, 1, -2}}), straight, lens, out);
    EXPECT_TRUE(out.empty());

    // One corner behind: a quadrilateral, drawn as two triangles from the first corner kept;
    // the crossings' colours lie between their corners'.
    SkyRecord::projectDome(domeOf({{0, 0, 1}, {0, 0, -1}, {1, 0, 1}}), straight, lens, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FLOAT_EQ(out[0].x, 160.0f);
    EXPECT_EQ(out[1].red, 150) << "halfway from 100 to 200, a hair past the plane";
    EXPECT_EQ(out[3].x, out[0].x);
    EXPECT_FLOAT_EQ(out[5].x, 260.0f);

    // A fade takes its share of every level; no lens, no H, or no whole triangle: nothing.
    SkyRecord faded = domeOf({{0, 0, 1}, {1, 0, 1}, {0, 1, 2}});
    faded.domeFade = 0.25f;
    SkyRecord::projectDome(faded, straight, lens, out);
    EXPECT_EQ(out[0].red, 75);
    // A fade outside 0 to 1, as an unchecked record may hold it: brighter levels stop at
    // 255, and one that is not a number leaves the corners dark.
    faded.domeFade = -2.0f;
    SkyRecord::projectDome(faded, straight, lens, out);
    EXPECT_EQ(out[0].red, 255);
    faded.domeFade = std::numeric_limits<float>::quiet_NaN();
    SkyRecord::projectDome(faded, straight, lens, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].blue, 0);
    SkyRecord::DomeLens flat = lens;
    flat.h = 0.0f;
    SkyRecord::projectDome(faded, straight, flat, out);
    EXPECT_TRUE(out.empty());
    SkyRecord::projectDome(domeOf({{0, 0, 1}, {1, 0, 1}}), straight, lens, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace qv
