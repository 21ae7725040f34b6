#include "app/startup/log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "app/settings/build_id.h"
#include "temp_folder.h"

namespace {

using qv::test::TempFolder;

// A child started elsewhere opens the log of a program in the folder and prints a line
// on each stream, through a relative path as well.
void runChild(const TempFolder& temp, const std::string& line)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir("/");
        qv::openLogFor(temp.root() / "bin" / "player.exe");
        std::printf("%s", line.c_str());
        std::fprintf(stderr, "to stderr\n");
        std::FILE* relative = std::fopen("beside.txt", "w");
        ::_exit(relative ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(LogFileTest, TheLogLiesBesideTheProgramStartsWithTheBuildAndSystemAndIsTruncatedEachRun)
{
    TempFolder temp;
    std::filesystem::create_directories(temp.root() / "bin");
    runChild(temp, "first run, a long line of text\n");
    runChild(temp, "second\n");
    const std::string head = "build " + qv::buildId() + "\n" + qv::systemVersionText() + "\n";
    EXPECT_EQ(temp.read("bin/player.log"), head + "second\nto stderr\n");
    EXPECT_TRUE(temp.exists("bin/beside.txt"));
}

} // namespace
