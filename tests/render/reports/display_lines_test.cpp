// The 2D, shared-edge, frames-in-flight and presents-that-drew lines, and sizes in megabytes.
#include "render/frame/kept_two_d.h"
#include "render/present/frames_in_flight.h"
#include "render/present/present_state.h"
#include "render/reports/display_lines.h"
#include "render/reports/present_lines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DisplayLinesTest, WhatTheGamesFrameKeptOfIts2D)
{
    KeptTwoD kept;
    EXPECT_EQ(twoDReport(kept), "    2D: no frame of the title's state yet\n");
    kept.stateSeen = true;
    EXPECT_EQ(twoDReport(kept), "    2D: none of the game's - no frame of the game's yet\n");
    kept.reason = "the title draws a movie";
    EXPECT_EQ(twoDReport(kept), "    2D: none of the game's - the title draws a movie\n");
    kept = {true, true, "", 900, 12, false, 40, 1, 7, 2, 3, 4};
    EXPECT_EQ(twoDReport(kept), "    2D: of the game's frame at vblank 900, its HUD's 12 primitives drawn and 28 other "
                                "kept; 1 dropped for want of a texture (7 in all); 2 lists marked, 3 worlds ended, 4 "
                                "frames posed again from what was kept\n");
    kept.hudLeftOut = true;
    EXPECT_NE(twoDReport(kept).find("its HUD's 12 primitives left out (the engine's HUD stands) and 40 other kept"),
              std::string::npos);
}

TEST(DisplayLinesTest, SharedEdges)
{
    EXPECT_EQ(sharedEdgesReport(10, 2, 3, 400, true),
              "  texels across shared edges: the filter reads the neighbour's, from the texture it is drawn with; "
              "last frame 10 joins, 3 sides left apart (the neighbour's texture another than its other sides', or "
              "none), 2 claimed differently by two neighbours (400 joins over the run)\n");
    EXPECT_EQ(sharedEdgesReport(0, 0, 0, 0, false).find("nearest, none needed"), 30u);
}

TEST(PresentLinesTest, WhoLimitsTheFramesInFlight)
{
    PresentState blocking;
    PresentState paced;
    paced.mode = PresentState::kPaced;
    FramesInFlight gate{100, 4, 12.25, 9, 1, true, true, false};
    const std::string counts = "; 100 frames marked, 4 pictures waited for a frame 12.2 ms in all, 9 answers of not "
                               "yet, 1 markers that did not answer\n";
    EXPECT_EQ(framesInFlightReport(blocking, gate),
              "  frames in flight: the driver's own queue (the blocking chain: its Present's wait paces the game)" +
                  counts);
    EXPECT_EQ(framesInFlightReport(paced, gate), "  frames in flight: counted here, two at the most (an event query a "
                                                 "frame; render/present/frames_in_flight.h)" +
                                                     counts);
    gate.eventQuery = false;
    EXPECT_EQ(framesInFlightReport(paced, gate),
              "  frames in flight: the driver's own queue (the device gave no event query)" + counts);
    gate.driverAsked = true;
    EXPECT_EQ(framesInFlightReport(paced, gate),
              "  frames in flight: the driver's own queue (debug.d3d11_in_flight = driver)" + counts);
}

TEST(PresentLinesTest, PresentsThatDrewAndMegabytes)
{
    EXPECT_EQ(presentsThatDrewReport(5, 2), "  presents that drew a frame: 5 after the picture on display went out, 2 "
                                            "before it (the frame wrote under it)\n");
    EXPECT_EQ(formatMegabytes(3145728), "3 MB");
    EXPECT_EQ(formatMegabytes(0), "0 MB");
}

} // namespace
} // namespace qv
