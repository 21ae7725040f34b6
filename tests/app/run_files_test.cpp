#include "app/run_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

TEST(RunFilesTest, AFileThisRunDidNotMakeIsNeverWrittenOver)
{
    qv::test::TempFolder folder;
    qv::RunFiles files;
    const std::string users = folder.write("notes.txt", "the user's own words");
    std::string reason;
    EXPECT_FALSE(files.write(users, "perf", reason));
    EXPECT_EQ(reason, users + " is there already and this run did not make it; it is left as it is");
    EXPECT_EQ(folder.read("notes.txt"), "the user's own words");

    // One this run made may be written again, under either spelling of its path.
    const std::string made = folder.path("run.psxperf");
    ASSERT_TRUE(files.write(made, "first", reason)) << reason;
    ASSERT_TRUE(files.write(folder.path("./run.psxperf"), "second", reason)) << reason;
    EXPECT_EQ(folder.read("run.psxperf"), "second");
    qv::RunFiles nextRun;
    EXPECT_FALSE(nextRun.write(made, "third", reason)) << "another run did not make it";
    EXPECT_EQ(folder.read("run.psxperf"), "second");

    EXPECT_FALSE(files.write("", "x", reason));
    EXPECT_EQ(reason, "no file was named");
    EXPECT_FALSE(files.write(folder.path("no/such/folder/file"), "x", reason));
    EXPECT_TRUE(reason.starts_with("cannot write ")) << reason;
}
