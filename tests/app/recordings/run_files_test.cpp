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

TEST(RunFilesTest, AnotherWritersFileMayBeWrittenWhenNewOrThisRunsAndIsTakenOnceWritten)
{
    qv::test::TempFolder folder;
    qv::RunFiles files;
    const std::string users = folder.write("notes.txt", "the user's own words");
    std::string reason;
    EXPECT_FALSE(files.mayWrite(users, reason));
    EXPECT_EQ(reason, "refused to write '" + users +
                          "': it is there already and this run did not make it; it is left "
                          "as it is");
    const std::string dump = folder.path("dump.ppm");
    EXPECT_TRUE(files.mayWrite(dump, reason)) << reason;
    files.adopt(dump); // nothing there yet: nothing taken
    folder.write("dump.ppm", "a picture");
    EXPECT_FALSE(files.mayWrite(dump, reason)) << "written by someone else meanwhile";
    files.adopt(dump);
    EXPECT_TRUE(files.mayWrite(folder.path("./dump.ppm"), reason)) << reason;

    // A link in place of a file of this run's is refused: the writer would follow it.
    std::filesystem::remove(dump);
    std::filesystem::create_symlink(users, dump);
    EXPECT_FALSE(files.mayWrite(dump, reason));
    EXPECT_EQ(reason, "refused to write '" + dump + "': it is a link, and a link is not followed");
    files.adopt(dump);
    EXPECT_FALSE(files.mayWrite(dump, reason)) << "a link is never taken";
    EXPECT_FALSE(files.mayWrite("", reason));
    EXPECT_EQ(reason, "no file was named");
}

TEST(RunFilesTest, AFolderIsMadeNewOrIsOneThisRunMade)
{
    qv::test::TempFolder folder;
    qv::RunFiles files;
    std::string reason;
    const std::string dumps = folder.path("dumps");
    ASSERT_TRUE(files.claimFolder(dumps, reason)) << reason;
    EXPECT_TRUE(std::filesystem::is_directory(dumps));
    EXPECT_TRUE(files.claimFolder(dumps + "/", reason)) << reason;
    ASSERT_TRUE(files.claimFolder(folder.path("a/b/c"), reason)) << reason;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("a/b/c")));

    std::filesystem::create_directories(folder.path("users"));
    EXPECT_FALSE(files.claimFolder(folder.path("users"), reason));
    EXPECT_EQ(reason, "refused to write into '" + folder.path("users") +
                          "': it is there already and this run did not make it; it is left as it is");
    folder.write("file", "x");
    EXPECT_FALSE(files.claimFolder(folder.path("file"), reason));
    std::filesystem::create_symlink(dumps, folder.path("link"));
    EXPECT_FALSE(files.claimFolder(folder.path("link"), reason));
    EXPECT_EQ(reason, "refused to write into '" + folder.path("link") + "': it is a link, and a link is not followed");
    qv::RunFiles nextRun;
    EXPECT_FALSE(nextRun.claimFolder(dumps, reason)) << "another run made it";
}
