#include "app/recordings/trace_files.h"

#include <gtest/gtest.h>

#include "app/recordings/run_files.h"
#include "temp_folder.h"

namespace qv {
namespace {

TEST(TraceFilesTest, AClientsTracePathClaimsItsFourFilesOrLeavesAUsersFileAlone)
{
    test::TempFolder folder;
    RunFiles files;
    std::string reason;
    ASSERT_TRUE(claimTraceFiles(files, folder.path("a.psxgpu"), reason)) << reason;
    for (const char* made : {"a.psxgpu", "a.psxscene", "a.psxperf", "a.psxinput"})
        EXPECT_TRUE(folder.exists(made)) << made;
    EXPECT_TRUE(claimTraceFiles(files, folder.path("a.psxgpu"), reason)) << "this run's own files again";

    folder.write("b.psxscene", "kept");
    EXPECT_FALSE(claimTraceFiles(files, folder.path("b.psxgpu"), reason));
    EXPECT_EQ(reason,
              folder.path("b.psxscene") + " is there already and this run did not make it; it is left as it is");
    EXPECT_EQ(folder.read("b.psxscene"), "kept");
}

} // namespace
} // namespace qv
