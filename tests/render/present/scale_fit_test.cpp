#include "render/present/scale_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

// Frames drawn with the device's time for a frame at each scale: the scales the fit drew
// at, one per frame, and its notes.
struct Drawn {
    std::vector<uint32_t> scales;
    std::vector<std::string> notes;
};

Drawn drawFrames(ScaleFit& fit, uint32_t asked, bool leftToWindow, uint32_t frames,
                 const std::function<double(uint32_t)>& frameMs)
{
    Drawn run;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t scale = fit.scaleFor(asked, leftToWindow);
        if (std::string note = fit.takeNote(); !note.empty())
            run.notes.push_back(note);
        run.scales.push_back(scale);
        fit.measured(frameMs(scale));
    }
    return run;
}

constexpr uint32_t kChoice = ScaleFit::kSettleFrames + ScaleFit::kMeasuredFrames;

struct SettleCase {
    const char* name;
    uint32_t windowScale;
    double fixedMs;    // a frame's cost that does not grow with the pixels
    double perScaleMs; // and its cost at 1x that grows with them
    uint32_t settled;
};

TEST(ScaleFitTest, SettlesOnTheLargestScaleInsideTheBudget)
{
    const SettleCase cases[] = {
        {"a fast device reaches the window's scale", 4, 1.0, 0.5, 4},
        {"a slow device stays at 1x", 4, 2.0, 9.0, 1},
        {"a device over the budget at 1x stays there", 4, 20.0, 5.0, 1},
        {"2x fits, 3x would not", 4, 1.0, 2.0, 2},
        {"a window of 1x is never passed", 1, 0.1, 0.1, 1},
    };
    for (const SettleCase& c : cases) {
        ScaleFit fit;
        const Drawn run = drawFrames(fit, c.windowScale, true, 12 * kChoice,
                                     [&](uint32_t scale) { return c.fixedMs + c.perScaleMs * double(scale * scale); });
        EXPECT_EQ(run.scales.front(), 1u) << c.name;
        EXPECT_EQ(run.scales.back(), c.settled) << c.name;
        for (const uint32_t scale : run.scales)
            EXPECT_LE(scale, c.windowScale) << c.name;
        const double settledMs = c.fixedMs + c.perScaleMs * double(c.settled * c.settled);
        if (c.settled > 1)
            EXPECT_LE(settledMs, ScaleFit::kBudgetMs) << c.name;
    }
}

TEST(ScaleFitTest, AUsersScaleIsKeptAndNeverMeasured)
{
    ScaleFit fit;
    const Drawn run = drawFrames(fit, 3, false, 4 * kChoice, [](uint32_t) { return 100.0; });
    EXPECT_EQ(run.scales, std::vector<uint32_t>(4 * kChoice, 3u));
    EXPECT_TRUE(run.notes.empty());
}

TEST(ScaleFitTest, AHeavierSceneStepsDownToWhatFitsAndClimbsNoMore)
{
    ScaleFit fit;
    bool heavy = false;
    const auto frameMs = [&](uint32_t scale) { return (heavy ? 3.0 : 0.5) * double(scale * scale); };
    Drawn light = drawFrames(fit, 4, true, 8 * kChoice, frameMs);
    ASSERT_EQ(light.scales.back(), 4u);
    heavy = true; // 48 ms at 4x: 2x (12 ms) is the largest that fits
    Drawn race = drawFrames(fit, 4, true, 8 * kChoice, frameMs);
    EXPECT_EQ(race.scales.back(), 2u);
    ASSERT_FALSE(race.notes.empty());
    EXPECT_EQ(race.notes.front(), "internal scale 2x: a frame took 48.0 ms at 4x, over the 12.5 ms a picture may take "
                                  "of a game frame at 60 a second; 2x is expected to take 12.0 ms");
    heavy = false;
    Drawn after = drawFrames(fit, 4, true, 8 * kChoice, frameMs);
    EXPECT_EQ(after.scales, std::vector<uint32_t>(8 * kChoice, 2u));
}

TEST(ScaleFitTest, NotesSayWhichScaleWasChosenAndWhy)
{
    ScaleFit fit;
    const Drawn run = drawFrames(fit, 4, true, 6 * kChoice, [](uint32_t scale) { return 2.0 * double(scale * scale); });
    const std::vector<std::string> expected = {
        "internal scale 1x to start, the window's being 4x: the frame time measured there decides a larger one",
        "internal scale 2x tried: a frame took 2.0 ms at 1x, and 2x is expected to take 8.0 ms, inside the 12.5 ms a "
        "picture may take of a game frame at 60 a second",
        "internal scale 2x kept: a frame takes 8.0 ms, and 3x is expected to take 18.0 ms, over the 12.5 ms a picture "
        "may take of a game frame at 60 a second",
    };
    EXPECT_EQ(run.notes, expected);
}

TEST(ScaleFitTest, TheFramesAfterAChangeAreNotCounted)
{
    ScaleFit fit;
    // Each new scale's first frames are slow (its targets and pipelines are made): they
    // must not send the scale back down.
    uint32_t last = 0, sinceChange = 0;
    const Drawn run = drawFrames(fit, 2, true, 6 * kChoice, [&](uint32_t scale) {
        sinceChange = scale == last ? sinceChange + 1 : 0;
        last = scale;
        return sinceChange < ScaleFit::kSettleFrames ? 200.0 : 1.0;
    });
    EXPECT_EQ(run.scales.back(), 2u);
}

TEST(ScaleFitTest, ASmallerWindowLowersTheScaleAtOnce)
{
    ScaleFit fit;
    const auto cheap = [](uint32_t) { return 1.0; };
    ASSERT_EQ(drawFrames(fit, 4, true, 8 * kChoice, cheap).scales.back(), 4u);
    EXPECT_EQ(drawFrames(fit, 2, true, 1, cheap).scales.front(), 2u);
}

} // namespace
} // namespace qv
