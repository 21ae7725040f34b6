#include "world/sun/sun_capture.h"
#include "world/sun/sun_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

SunCapture boxCapture()
{
    SunCapture c;
    c.primitives = 3;
    c.box[0] = 100.0f;
    c.box[1] = 50.0f;
    c.box[2] = 140.0f;
    c.box[3] = 70.0f;
    c.light = 255.0f * 320.0f * 240.0f * 0.5f;
    c.secondLight = 255.0f * 320.0f * 240.0f * 0.25f;
    c.brightest = 510.0f;
    c.colour[0] = 1.0f;
    c.colour[1] = 0.8f;
    c.colour[2] = 0.6f;
    c.spread = 3.0f;
    c.tag = 9;
    c.blend = 2;
    c.blendGiven = true;
    c.displayOrigin[0] = 0;
    c.displayOrigin[1] = 16;
    return c;
}

TEST(SunCaptureTest, NoPrimitivesLeaveOnlyTheTotals)
{
    SunCapture c = boxCapture();
    c.primitives = 0;
    const SunLight sun = c.toSunLight(320, 240);
    EXPECT_FALSE(sun.drawn);
    EXPECT_EQ(sun.spread, 2.0f);
    EXPECT_EQ(sun.tag, 9u);
    EXPECT_FLOAT_EQ(sun.power2, 0.25f);
    EXPECT_EQ(sun.power, 0.0f);
    EXPECT_EQ(sun.primitives, 0u);
    EXPECT_EQ(sun.size[1], 0.0f);
}

TEST(SunCaptureTest, CentreSizesAndLens)
{
    struct Case {
        const char* name;
        uint32_t seenAtPlace; // how many primitives were centred at (130, 60)
        float halo, core;
        float centre[2];
        float size[3];
    };
    const Case cases[] = {
        {"most common place", 2, 12.0f, 3.0f, {130.0f, 60.0f}, {3.0f, 12.0f, 20.0f}},
        {"a place seen once: the box's middle", 1, 12.0f, 3.0f, {120.0f, 60.0f}, {3.0f, 12.0f, 20.0f}},
        {"halo of 0.5 or less: half the larger side", 2, 0.5f, 3.0f, {130.0f, 60.0f}, {3.0f, 20.0f, 20.0f}},
        {"no core: a quarter of the halo", 2, 12.0f, 0.0f, {130.0f, 60.0f}, {3.0f, 12.0f, 20.0f}},
        {"no core, small halo: at least 1", 2, 2.0f, 0.0f, {130.0f, 60.0f}, {1.0f, 2.0f, 20.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SunCapture c = boxCapture();
        c.centres[SunCapture::packPlace(110, 55)] = 1;
        c.centres[SunCapture::packPlace(130, 60)] = k.seenAtPlace;
        c.haloRadius = k.halo;
        c.coreRadius = k.core;
        const SunLight sun = c.toSunLight(320, 240);
        EXPECT_TRUE(sun.drawn);
        EXPECT_EQ(sun.centre[0], k.centre[0]);
        EXPECT_EQ(sun.centre[1], k.centre[1]);
        EXPECT_EQ(sun.displayCentre[1], k.centre[1] - 16.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sun.size[i], k.size[i]) << i;
        EXPECT_FALSE(sun.lensKnown);
        EXPECT_EQ(sun.opacity, 1.0f);
        EXPECT_FLOAT_EQ(sun.power, 0.5f);
        EXPECT_EQ(sun.spriteColour[1], 0.8f);
        EXPECT_EQ(sun.blend, 2);
    }

    SunCapture c = boxCapture();
    c.lensKnown = true;
    c.lensH = 200.0f;
    c.projectionCentre[0] = 120.0f;
    c.projectionCentre[1] = 60.0f;
    c.lensOffset[0] = 120 * 65536;
    c.lensOffset[1] = 60 * 65536 + 32768;
    c.haloRadius = 10.0f;
    c.coreRadius = 2.0f;
    c.box[0] = 140.0f; // the middle is now (140, 60): 20 pixels right of the centre
    c.box[2] = 140.0f;
    const SunLight sun = c.toSunLight(320, 240);
    EXPECT_TRUE(sun.lensKnown);
    EXPECT_EQ(sun.lensOffset[1], 60.5f);
    EXPECT_FLOAT_EQ(sun.angle[0], 0.01f);
    EXPECT_FLOAT_EQ(sun.angle[1], 0.05f);
    const float n = std::sqrt(0.01f + 1.0f);
    EXPECT_FLOAT_EQ(sun.view[0], 0.1f / n);
    EXPECT_FLOAT_EQ(sun.view[1], 0.0f);
    EXPECT_FLOAT_EQ(sun.view[2], 1.0f / n);
}

TEST(SunCaptureTest, PlacedThroughACamera)
{
    SunLight sun;
    sun.angle[0] = 0.01f;
    sun.angle[1] = 0.04f;
    sun.angle[2] = 0.05f;
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(sun.placeThrough(level, 200.0f, 160.0f, 120.0f)) << "no world direction given";
    sun.worldGiven = true;
    sun.world[0] = 0.6f;
    sun.world[1] = 0.0f;
    sun.world[2] = 0.8f;
    ASSERT_TRUE(sun.placeThrough(level, 200.0f, 160.0f, 120.0f));
    EXPECT_TRUE(sun.drawn);
    EXPECT_TRUE(sun.lensKnown);
    EXPECT_FLOAT_EQ(sun.centre[0], 160.0f + 0.75f * 200.0f);
    EXPECT_FLOAT_EQ(sun.centre[1], 120.0f);
    EXPECT_FLOAT_EQ(sun.size[1], 8.0f);
    EXPECT_FLOAT_EQ(sun.view[0], 0.6f);
    EXPECT_EQ(sun.h, 200.0f);
    sun.world[2] = -0.8f; // behind
    EXPECT_FALSE(sun.placeThrough(level, 200.0f, 160.0f, 120.0f));
    EXPECT_FALSE(sun.drawn);
}

TEST(SunCaptureTest, DominantWordClass)
{
    struct Case {
        std::vector<uint32_t> words;
        int dominant;
    };
    const Case cases[] = {
        {{}, 4},
        {{0xC0000000u, 0xFFFFFFFFu}, 4}, // class 4 words are not counted
        {{0x10u}, 1},
        {{0x10u, 0x40000000u, 0x40000001u}, 2},
        {{0x10u, 0x40000000u}, 1},                           // a tie stays with the lower class
        {{0x80000000u, 0x80000001u, 0x40000000u, 0x10u}, 3}, // more than both others
        {{0x80000000u, 0x40000000u, 0x40000001u}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dominantWordClass(c.words), c.dominant) << c.words.size();
}

TEST(SunRecordsTest, EqualProfilesAreStoredOnce)
{
    SunProfile a;
    a.points[3].r = 0.5f;
    a.fit[1] = 2.0f;
    a.where[2] = 64;
    SunProfile same = a;
    same.texels = 77;            // not part of the fingerprint
    same.levels[2].value = 9.0f; // no outline: the levels do not count
    SunProfile other = a;
    other.points[3].occ = 0.25f;

    SunRecords store;
    const SunProfile* first = store.find(a);
    EXPECT_EQ(store.find(same), first);
    EXPECT_NE(store.find(other), first);
    EXPECT_EQ(store.count, 2u);
    EXPECT_EQ(first->hash(), a.hash());

    // With an outline its first levels count, and no more than it states.
    SunProfile outlined = a;
    outlined.outlineSpan = 2;
    outlined.outlineLevels = 2;
    SunProfile deeper = outlined;
    deeper.levels[1].samples[5] = 1.0f;
    SunProfile beyond = outlined;
    beyond.levels[2].samples[5] = 1.0f;
    EXPECT_NE(outlined.hash(), a.hash());
    EXPECT_NE(deeper.hash(), outlined.hash());
    EXPECT_EQ(beyond.hash(), outlined.hash());
}

} // namespace
} // namespace qv
