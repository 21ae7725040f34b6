#include "app/pacing/display_pacer.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::vector<std::string> linesOf(const test::RecordedPace& record, char kind)
{
    std::vector<std::string> lines;
    for (const std::string& line : record.kindLines)
        if (line[0] == kind)
            lines.push_back(line);
    return lines;
}

TEST(PacerTraceTest, EachFinishedSecondGivesItsHealthAndWhileTheWorldIsDrawnItsLimits)
{
    test::PacerFixture p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    // The world at the display's rate from 3 s on, a frame rate limit of 30 held two
    // refreshes, then the game's own pictures.
    p.pacer.setRefresh(0, 30.0, VrrState::Unanswered, true);
    p.renderer->caps.maxSyncInterval = 4;
    for (uint64_t frame = 1; frame <= 121; ++frame)
        p.vblank(frame, true, double(frame));
    p.pacer.pauseForDrag();
    for (uint64_t frame = 122; frame <= 181; ++frame)
        p.vblank(frame);
    // Healthy, the second's world presents, its counters 0 to 6, the lost device and the
    // hidden window, the drags and the driver's changes.
    EXPECT_EQ(linesOf(p.record, 'h'),
              (std::vector<std::string>{"h 1 30 0 0 0 0 0 0 0 0 0 0 0", "h 1 30 0 0 0 0 0 0 0 0 0 0 0",
                                        "h 1 1 0 0 0 0 0 0 0 0 0 1 0"}));
    // The bound's word and rate, the seven rates, then the thread, GPU and late times; the
    // second of the game's own pictures has none.
    const std::string limits = "l limit 30.0 30.0 0.0 60.0 0.0 0.0 60.0 0.0 0.000 0.000 0.000";
    EXPECT_EQ(linesOf(p.record, 'l'), (std::vector<std::string>{limits, limits}));
}

TEST(PacerTraceTest, WithoutARecordNothingIsTraced)
{
    test::PacerFixture p;
    p.pacer.attach(p.set, nullptr, nullptr, nullptr);
    p.display(60);
    for (uint64_t frame = 1; frame <= 130; ++frame)
        p.vblank(frame, true, double(frame));
    EXPECT_TRUE(p.record.kindLines.empty());
}

} // namespace
} // namespace qv
