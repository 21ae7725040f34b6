#include "core/sky_record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

SkyRecord::Layer aheadLayer(float height, float distance, uint8_t toward, uint8_t away)
{
    SkyRecord::Layer layer;
    layer.height = height;
    layer.distance = distance;
    for (int c = 0; c < 3; ++c) {
        layer.towardSun[c] = uint8_t(toward + c);
        layer.awayFromSun[c] = uint8_t(away + c);
    }
    layer.turns = toward != away;
    return layer;
}

TEST(SkySamplesTest, OneLayerAtTheViewersHeightGivesTheNineNodes)
{
    SkyRecord sky;
    sky.layers.push_back(aheadLayer(100.0f, 500.0f, 50, 50));
    SkyNode nodes[SkyRecord::maxNodes];
    bool ringUsable = true;
    int dropped = -1;
    const int count = sky.nodes(100.0f, nodes, ringUsable, dropped);
    ASSERT_EQ(count, 9);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(ringUsable);
    const float elevations[] = {90.0f, 67.5f, 45.0f, 22.5f, 0.0f, -1.0f, -2.0f, -3.0f, -4.0f};
    const int upper[] = {-1, -1, -1, -1, 0, 0, 0, 0, 1};
    const int lower[] = {-1, 0, 0, 0, 0, 1, 1, 1, 1};
    const float share[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f};
    for (int i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(nodes[i].elevation, elevations[i]) << i;
        EXPECT_EQ(nodes[i].upper, upper[i]) << i;
        EXPECT_EQ(nodes[i].lower, lower[i]) << i;
        EXPECT_FLOAT_EQ(nodes[i].share, share[i]) << i;
    }
}

TEST(SkySamplesTest, ElevationsNeverRiseDownTheListAndRingsMayBeUnusable)
{
    SkyRecord sky;
    sky.layers.push_back(aheadLayer(0.0f, 100.0f, 10, 10));   // 0 degrees from the ground
    sky.layers.push_back(aheadLayer(100.0f, 100.0f, 20, 20)); // 45: held at 0
    SkyRecord::Layer ring;
    ring.height = 50.0f;
    ring.radius = 20.0f; // does not reach the height difference: +90, unusable
    sky.layers.push_back(ring);
    SkyNode nodes[SkyRecord::maxNodes];
    bool ringUsable = true;
    int dropped = 0;
    const int count = sky.nodes(0.0f, nodes, ringUsable, dropped);
    ASSERT_EQ(count, 13); // no trailing nodes after a ring
    EXPECT_FLOAT_EQ(nodes[8].elevation, 0.0f);
    EXPECT_FLOAT_EQ(nodes[12].elevation, 0.0f);
    EXPECT_FALSE(ringUsable);

    sky.layers[2].radius = 100.0f; // asin(0.5): 30 degrees, held at 0 but usable
    sky.nodes(0.0f, nodes, ringUsable, dropped);
    EXPECT_TRUE(ringUsable);
}

TEST(SkySamplesTest, NodesPastThirtyTwoAreCountedNotStored)
{
    SkyRecord sky;
    for (int i = 0; i < 9; ++i)
        sky.layers.push_back(aheadLayer(float(900 - i * 100), 1000.0f, 10, 10));
    SkyNode nodes[SkyRecord::maxNodes];
    bool ringUsable = false;
    int dropped = 0;
    EXPECT_EQ(sky.nodes(0.0f, nodes, ringUsable, dropped), 32);
    EXPECT_EQ(dropped, 1 + 9 * 4 + 4 - 32);
}

TEST(SkySamplesTest, GlowShareBlendsTheLayersFlags)
{
    SkyRecord sky;
    EXPECT_EQ(sky.glowShare(SkyNode{0.0f, 0, 0, 0.5f}), 0.0f);
    sky.layers.push_back(aheadLayer(0.0f, 1.0f, 0, 0));
    sky.layers.push_back(aheadLayer(0.0f, 1.0f, 0, 0));
    sky.layers[0].glows = true;
    const struct {
        SkyNode node;
        float share;
    } cases[] = {
        {{0.0f, -1, -1, 0.0f}, 1.0f}, // the zenith takes layer 0's flag
        {{0.0f, 0, 1, 0.25f}, 0.75f},
        {{0.0f, 1, 5, 0.5f}, 0.0f}, // past the last layer: the last layer
        {{0.0f, 5, 0, 0.5f}, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(sky.glowShare(c.node), c.share) << c.node.upper << " " << c.node.lower;
}

TEST(SkySamplesTest, LayerColoursInFloatAndTheGamesIntegers)
{
    SkyRecord::Layer layer;
    layer.towardSun[0] = 100;
    layer.awayFromSun[0] = 0;
    layer.towardSun[1] = 3;
    layer.awayFromSun[1] = 200;
    layer.towardSun[2] = 250;
    layer.awayFromSun[2] = 250;
    layer.turns = true;
    layer.glows = true;
    float f[3];
    SkyRecord::bandColour(layer, -90.0f, f, 10.5f);
    EXPECT_FLOAT_EQ(f[0], 60.5f);
    EXPECT_FLOAT_EQ(f[1], 112.0f);
    EXPECT_FLOAT_EQ(f[2], 255.0f);
    uint8_t g[3];
    SkyRecord::bandColourFixed(layer, -90.0f, 10.5f, g);
    // w = 2048: 100 + floor(-100 * 0.5) + 10, 3 + floor(197 * 0.5) + 10, held at 255.
    EXPECT_EQ(g[0], 60);
    EXPECT_EQ(g[1], 111);
    EXPECT_EQ(g[2], 255);
    SkyRecord::bandColourFixed(layer, 400.0f, -3.0f, g); // heading held at 180, a glow below 1 darkens to 0
    EXPECT_EQ(g[0], 0);
    layer.turns = false;
    layer.glows = false;
    SkyRecord::bandColour(layer, 180.0f, f, 99.0f);
    EXPECT_FLOAT_EQ(f[0], 100.0f);
}

TEST(SkySamplesTest, FitSamplesTakeZenithNodesAndHaze)
{
    SkyRecord sky;
    sky.zenith[0] = 10;
    sky.zenith[1] = 20;
    sky.zenith[2] = 30;
    sky.layers.push_back(aheadLayer(50.0f, 500.0f, 100, 200));
    sky.zenithAt.push_back({400.0f, {1, 2, 3}});
    sky.hazeAt.push_back({300.0f, 1.5f, 0.0f});
    sky.hazeAt.push_back({-5.0f, 0.5f, 1.0f}); // no distance: left out
    sky.metresPerUnit = 0.0f;                  // unstated: 0.2
    std::vector<SkySample> samples;
    sky.fitSamples(50.0f, samples);
    ASSERT_EQ(samples.size(), 1u + 9u * 9u + 1u);
    const SkySample& zenithSample = samples[0];
    EXPECT_EQ(zenithSample.altitude, 400.0f);
    EXPECT_EQ(zenithSample.elevation, 90.0f);
    EXPECT_EQ(zenithSample.colour[2], 3.0f);
    EXPECT_EQ(zenithSample.node, 0);

    // Node 0 (the zenith) weighs 0.5; between the zenith and the layer 0.15; on it 1.
    EXPECT_EQ(samples[1].weight, 0.5f);
    EXPECT_EQ(samples[1].colour[1], 20.0f);
    EXPECT_EQ(samples[1 + 9].weight, 0.15f);
    const SkySample& onLayer = samples[1 + 4 * 9 + 6]; // node 4, azimuth 90
    EXPECT_EQ(onLayer.node, 4);
    EXPECT_EQ(onLayer.azimuth, 90.0f);
    EXPECT_EQ(onLayer.weight, 1.0f);
    EXPECT_FLOAT_EQ(onLayer.colour[0], 150.0f);
    // Between the zenith and the layer, a quarter of the way at azimuth 0.
    EXPECT_FLOAT_EQ(samples[1 + 9].colour[0], 10.0f + (100.0f - 10.0f) * 0.25f);

    const SkySample& haze = samples.back();
    EXPECT_EQ(haze.node, -1);
    EXPECT_EQ(haze.colour[0], 1.0f);
    EXPECT_EQ(haze.weight, 1.0f);
    EXPECT_NEAR(haze.elevation, -std::atan2(50.0, 300.0) * 180.0 / 3.14159265358979, 1e-4);
    EXPECT_NEAR(haze.distance, std::sqrt(300.0f * 300.0f + 50.0f * 50.0f) * 0.2f, 1e-3);

    sky.fitSamples(0.0f, samples); // no haze from the ground
    EXPECT_NE(samples.back().node, -1);
}

} // namespace
} // namespace qv
