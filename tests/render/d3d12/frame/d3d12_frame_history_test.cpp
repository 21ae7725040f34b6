#include "render/d3d12/frame/d3d12_frame_history.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Source = D3D12FrameHistory::Source;

TEST(D3D12FrameHistoryTest, RestartsByASettleAChangeOfHandsAndACut)
{
    D3D12FrameHistory history;
    EXPECT_FALSE(history.noteWorld(Source::TitleFrame, false, 0)) << "the first world restarts nothing";
    history.frameKept();
    EXPECT_TRUE(history.valid());
    EXPECT_FALSE(history.noteWorld(Source::TitleFrame, true, 3));
    EXPECT_FALSE(history.noteWorld(Source::TitleFrame, true, 3)) << "the same shot";
    EXPECT_TRUE(history.noteWorld(Source::TitleFrame, true, 4));
    EXPECT_EQ(history.reason(), "the title cut to another shot");
    EXPECT_FALSE(history.valid());
    history.frameKept();
    EXPECT_FALSE(history.noteWorld(Source::TitleFrame, false, 9)) << "no cut flag on this frame";
    EXPECT_TRUE(history.noteWorld(Source::Folder, false, 9));
    EXPECT_EQ(history.reason(),
              "the world changed hands (a game's frame, a folder, the title's state drawn by the engine)");
    EXPECT_EQ(history.restarts(), 2u);

    history.frameKept();
    EXPECT_FALSE(history.settle(false, true, false)) << "a settle with nothing awaited";
    EXPECT_TRUE(history.valid());
    EXPECT_TRUE(history.settle(false, true, true));
    EXPECT_TRUE(history.settle(true, false, false));
    EXPECT_EQ(history.reason(), "a settle restarted the history");
    EXPECT_EQ(history.settleRestarts(), 2u);
    EXPECT_FALSE(history.valid());
}

} // namespace
} // namespace qv
