#include "core/sky_record.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv
