#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdio>

#include "gen/guest_runs.h"
#include "lift/indirect_unseeded.h"

namespace {

// The guest calls through a table of two function pointers whose targets its lift was
// not told of: each target is reported once, at its first call, naming the seed file.
TEST(UnresolvedTargetTest, AnUnseededIndirectTargetIsReportedOnceWithTheSeedFiles)
{
    qv::test::GuestOutcome out;
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ran = qv::test::runLiftedGuest(qv::lifted::indirect_unseeded(),
                                              std::string(QV_GUEST_DIR) + "/indirect_calls.exe", 2, out, nullptr, true,
                                              reason);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran) << reason;

    const std::vector<qv::rec::UnresolvedTarget>& targets = out.unresolved;
    ASSERT_EQ(targets.size(), 2u);
    std::string expected;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_GT(targets[i].count, 100u) << "the table is called every round";
        char line[256];
        std::snprintf(line, sizeof line,
                      "[rec] frame 0: no lifted function at 0x%08X (dispatched from 0x%08X) - whatever this does will "
                      "silently not happen.\n      Add it to tests/gen/unseeded_targets.txt, run tools/gen and "
                      "rebuild.\n",
                      targets[i].target, targets[i].source);
        expected += line;
    }
    EXPECT_EQ(printed, expected);
}

} // namespace
