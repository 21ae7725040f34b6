// The demo title's lift run from its executable's start: it reaches every target it
// jumps to, and draws, sounds and prints as the interpreted demo does.
#include <gtest/gtest.h>

#include "gen/demo_script.h"
#include "gen/guest_runs.h"
#include "lift/demo.h"

namespace {

TEST(DemoLiftTest, DispatchesNoUnresolvedTarget)
{
    qv::test::GuestOutcome out;
    std::string reason;
    ASSERT_TRUE(qv::test::runLiftedGuest(qv::lifted::demo(), QV_GUEST_DIR "/demo.exe", 180, out, nullptr, true, reason,
                                         qv::test::RunInputs{qv::test::demoExeScript(), ""}))
        << reason;
    EXPECT_EQ(out.frames, 180u);
    EXPECT_TRUE(out.unresolved.empty());
    EXPECT_EQ(out.tty.rfind("quillore demo QVDM-00001\nframe 0, ", 0), 0u) << out.tty;
    EXPECT_NE(out.tty.find("frame 120, "), std::string::npos) << out.tty;
}

} // namespace
