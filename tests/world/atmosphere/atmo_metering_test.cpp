#include "world/atmosphere/atmo_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {
namespace {

TEST(AtmoMeteringTest, ReadingsAreKeptInFrameOrderWithTheirShareBelowZeroAndTheCutDropsOlderOnes)
{
    AtmoStage::Metering record;
    for (uint32_t frame : {100u, 98u, 103u})
        record.takeReading(frame, float(frame), 0.0f);
    ASSERT_EQ(record.pending.size(), 3u);
    EXPECT_EQ(record.pending[0].frame, 98);
    EXPECT_EQ(record.pending[1].frame, 100);
    EXPECT_EQ(record.pending[2].frame, 103);
    record.cutSet = true;
    record.cutFrame = 101;
    record.takeReading(100, 1.0f, 0.0f);
    EXPECT_EQ(record.pending.size(), 3u) << "drawn before the cut";
    record.takeReading(101, 1.0f, 0.0f);
    EXPECT_EQ(record.pending.size(), 4u);
    record.takeReading(110, std::numeric_limits<float>::infinity(), 0.5f);
    EXPECT_EQ(record.readingsTaken, 4u);
    EXPECT_EQ(record.belowBlack.largestShare, 0.0f) << "a reading not taken leaves no share";
    // Shares above 0.01: eight in the list, then the ring from slot 0; 0.01 itself is not.
    record.takeReading(150, 0.0f, 0.01f);
    for (uint32_t i = 0; i < 10; ++i)
        record.takeReading(200 + i, 0.0f, 0.02f + 0.001f * float(i));
    EXPECT_EQ(record.pending.back().belowZero, 0.029f);
    ASSERT_EQ(record.belowBlack.first.size(), 8u);
    EXPECT_EQ(record.belowBlack.first[0].frame, 200u);
    EXPECT_EQ(record.belowBlack.ring[0].frame, 208u);
    EXPECT_EQ(record.belowBlack.ring[1].frame, 209u);
    EXPECT_EQ(record.belowBlack.ringCount, 2u);
    EXPECT_EQ(record.belowBlack.largestFrame, 209u);
    EXPECT_FLOAT_EQ(record.belowBlack.lastShare, 0.029f);
    const std::string line = describeBlendBelowBlack(record.belowBlack);
    EXPECT_NE(line.find("2.900% of the frame (the most in any reading 2.900%, frame 209); over 1% in 10 readings"),
              std::string::npos)
        << line;
}

TEST(AtmoMeteringTest, ReadingsMoveTheExposure)
{
    using Reading = AtmoStage::Metering::Reading;
    // Mean luminance 2^-3: the target exposure is 0.18 x 8 = 1.44.
    AtmoStage::Metering m;
    m.applyReading(Reading{100, -3.0f, 0}, 1.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(m.target, 1.44f);
    EXPECT_FLOAT_EQ(m.exposure, 1.44f); // the first reading snaps
    EXPECT_TRUE(m.started);

    // Held within the range about the reference.
    m.applyReading(Reading{101, -8.0f, 0}, 1.0f, 2.0f, 1.05f);
    EXPECT_FLOAT_EQ(m.target, 2.0f);
    const float slower = 1.44f * std::exp2((1.0f - std::exp(-0.05f / 1.5f)) * std::log2(2.0f / 1.44f));
    EXPECT_NEAR(m.exposure, slower, 1e-5f);

    // A repeated clock does not move it until the run is longer than 7.
    const float before = m.exposure;
    for (int i = 0; i < 7; ++i)
        m.applyReading(Reading{102 + i, -8.0f, 0}, 1.0f, 2.0f, 1.05f);
    EXPECT_EQ(m.exposure, before);
    EXPECT_EQ(m.repeatedRun, 7u);
    m.applyReading(Reading{110, -8.0f, 0}, 1.0f, 2.0f, 1.05f);
    EXPECT_GT(m.exposure, before);
    EXPECT_EQ(m.longestRun, 8u);

    // A brighter scene is followed with the shorter time constant; a stall is counted.
    const float current = m.exposure;
    m.applyReading(Reading{111, 0.0f, 0}, 1.0f, 2.0f, 1.35f);
    const float stops = std::log2(0.5f / current); // 0.18 held to half the reference
    EXPECT_NEAR(m.exposure, current * std::exp2((1.0f - std::exp(-0.1f / 0.5f)) * stops), 1e-5f);
    EXPECT_EQ(m.stalls, 1u);
    EXPECT_EQ(m.applied, 11u);
}

} // namespace
} // namespace qv::test
