#include "render/d3d12/model/d3d12_model_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

// A known camera at the origin looking along z, 1 metre a unit, over a 320 × 240 view.
MotionCamera knownCamera()
{
    MotionCamera c;
    c.known = 1;
    c.focal = 300;
    c.centre = {160, 120};
    c.metresPerUnit = 1;
    c.rect = {0, 0, 320, 240};
    c.targetSize = {320, 240};
    c.internalScale = 1;
    return c;
}

// The camera turned about its up axis by the degrees given.
MotionCamera turned(double degrees)
{
    MotionCamera c = knownCamera();
    const double a = degrees * 3.14159265358979323846 / 180.0;
    c.axes[0] = {float(std::cos(a)), 0, float(-std::sin(a)), 0};
    c.axes[2] = {float(std::sin(a)), 0, float(std::cos(a)), 0};
    return c;
}

struct HistoryCase {
    const char* name;
    MotionCamera next;
    bool history;
    const char* reason;
};

TEST(MotionHistoryTest, ATurnPastTwentyDegreesOrAMovePastThreeHundredMetresIsACut)
{
    MotionCamera moved300 = knownCamera();
    moved300.position = {300, 0, 0};
    MotionCamera moved301 = knownCamera();
    moved301.position = {0, 0, 301};
    MotionCamera farUnscaled = knownCamera();
    farUnscaled.metresPerUnit = 0;
    farUnscaled.position = {5000, 0, 0};
    MotionCamera wider = knownCamera();
    wider.rect = {0, 0, 330, 240};
    MotionCamera rescaled = knownCamera();
    rescaled.internalScale = 2;
    MotionCamera unknown = knownCamera();
    unknown.known = 0;
    MotionCamera noLens = knownCamera();
    noLens.focal = 0;
    const HistoryCase cases[] = {
        {"a turn of 20 degrees", turned(20.0), true, ""},
        {"a turn of 20.5 degrees", turned(20.5), false, "a cut: the camera turned 20.5 degrees in one frame"},
        {"a move of 300 m", moved300, true, ""},
        {"a move of 301 m", moved301, false, "a cut: the camera moved 301 m in one frame"},
        {"no scale on either camera", farUnscaled, true, ""},
        {"a wider rectangle", wider, false, "the rectangle changed size"},
        {"another internal scale", rescaled, false, "the target changed (internal scale or view)"},
        {"an unknown camera", unknown, false, "the camera is not known"},
        {"no projection", noLens, false, "the projection is not known"},
    };
    for (const HistoryCase& c : cases) {
        MotionHistory history;
        MotionBlock block{};
        MotionCamera first = knownCamera();
        if (c.next.metresPerUnit == 0)
            first.metresPerUnit = 0;
        history.update(block, first);
        EXPECT_EQ(history.reason, "no frame before it") << c.name;
        history.update(block, c.next);
        EXPECT_EQ(block[3][3] > 0.5f, c.history) << c.name;
        EXPECT_EQ(history.reason, c.reason) << c.name;
        const bool cut = std::string(c.reason).rfind("a cut", 0) == 0;
        EXPECT_EQ(history.cuts, cut ? 1u : 0u) << c.name;
        EXPECT_EQ(history.frames, 2u) << c.name;
        EXPECT_EQ(history.framesWithHistory, c.history ? 1u : 0u) << c.name;
    }
}

TEST(MotionHistoryTest, ACameraThatStaysIsStillAndTheRectanglesMoveShiftsTheKeptCentre)
{
    MotionHistory history;
    MotionBlock block{};
    history.update(block, knownCamera());
    MotionCamera shifted = knownCamera();
    shifted.rect = {16, 0, 336, 240};
    history.update(block, shifted);
    EXPECT_EQ(history.reason, "");
    EXPECT_FLOAT_EQ(block[3][3], 1.0f);
    EXPECT_FLOAT_EQ(block[5][0], 1.0f);
    EXPECT_FLOAT_EQ(block[4][1], 176.0f);
    EXPECT_FLOAT_EQ(block[4][2], 120.0f);
    EXPECT_FLOAT_EQ(block[0][0], 1.0f);

    // A camera that moved 2 units to its right sees the move in the kept view, and is not still.
    MotionCamera right = shifted;
    right.position = {2, 0, 0};
    history.update(block, right);
    EXPECT_FLOAT_EQ(block[5][0], 0.0f);
    EXPECT_FLOAT_EQ(block[3][0], 2.0f);
    EXPECT_FLOAT_EQ(block[3][3], 1.0f);
    EXPECT_FLOAT_EQ(block[5][1], 160.0f);
}

TEST(MotionHistoryTest, ADroppedHistoryGivesItsReasonOnceAndCountsTheTitlesCuts)
{
    MotionHistory history;
    MotionBlock block{};
    history.update(block, knownCamera());
    history.drop("a settle restarted the history", false);
    history.update(block, knownCamera());
    EXPECT_EQ(history.reason, "a settle restarted the history");
    EXPECT_EQ(history.cuts, 0u);
    // The identity block keeps the current projection as the previous one.
    EXPECT_FLOAT_EQ(block[4][0], 300.0f);
    EXPECT_FLOAT_EQ(block[5][1], 160.0f);

    history.drop("the title cut to another shot", true);
    EXPECT_EQ(history.cuts, 1u);
    history.update(block, turned(45));
    EXPECT_EQ(history.reason, "the title cut to another shot");
    EXPECT_EQ(history.titleCutsMoved, 1u);
    history.update(block, turned(45));
    EXPECT_EQ(history.reason, "");
    EXPECT_EQ(history.framesWithout, 3u);
    EXPECT_EQ(history.framesWithHistory, 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12MotionRecordTest, TheReportLineSaysHowTheMotionIsDrawnAndWhatItsHistoryHeld)
{
    D3D12MotionRecord record;
    EXPECT_EQ(record.describe(false, true), "  motion: off (renderer.motion_vectors, debug.motion_show)\n");
    MotionBlock block{};
    record.history.update(block, knownCamera());
    MotionCamera moved = knownCamera();
    moved.position = {3, 4, 0};
    record.history.drop("the title cut to another shot", true);
    record.history.update(block, moved);
    record.cameraFrames = 2;
    EXPECT_EQ(record.describe(true, false),
              "  motion: from the depth, the camera's (the models draw their own over it - the line below; the sea's "
              "waves, the traffic, the smoke and the game's own geometry carry only the camera's); each frame's "
              "rectangle its own; NOT DRAWN: it needs the scene's depth (modern.depth); 2 frames, 0 with a history, 2 "
              "without (1 cuts) - the last without: the title cut to another shot; last frame's camera moved 5.000 "
              "units (now at 3.00 4.00 0.00, before at 0.00 0.00 0.00)\n"
              "    cuts the producer said it made (its shot changed, or the world changed hands): 1, of which the "
              "cameras' turn or move alone would have found 0 (1 would have carried another shot's history)\n");
}

} // namespace
} // namespace qv::test
