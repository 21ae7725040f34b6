#include "app/recordings/run_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(reason,
              "the file \"" + folder.path("no/such/folder/file") + "\" could not be made (No such file or directory)");
}

TEST(RunFilesTest, ALinkPutInPlaceOfAFileThisRunMadeIsReplacedNotFollowed)
{
    qv::test::TempFolder folder;
    qv::RunFiles files;
    const std::string users = folder.write("notes.txt", "the user's own words");
    const std::string made = folder.path("dump.bin");
    std::string reason;
    ASSERT_TRUE(files.write(made, "first", reason)) << reason;
    std::filesystem::remove(made);
    std::filesystem::create_symlink(users, made);
    ASSERT_TRUE(files.write(made, "second", reason)) << reason;
    EXPECT_FALSE(std::filesystem::is_symlink(made));
    EXPECT_EQ(folder.read("dump.bin"), "second");
    EXPECT_EQ(folder.read("notes.txt"), "the user's own words");
}
