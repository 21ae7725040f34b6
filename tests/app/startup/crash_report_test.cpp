#include "app/startup/crash_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace {

using qv::test::TempFolder;

// Runs the body in a child whose standard output goes to the file, and gives how the
// child ended.
int inChild(const std::string& output, void (*body)())
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, STDOUT_FILENO);
        std::string reason;
        if (!qv::installCrashReport(reason))
            ::_exit(3);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The fault is the point: the undefined-behaviour checks must let the store reach the memory.
[[gnu::noinline, gnu::no_sanitize("null")]] void writeThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

[[gnu::noinline]] void abortHere()
{
    std::abort();
}

TEST(CrashReportTest, AFaultWritesTheCrashLinesWithResolvedFramesAndStillEndsTheProcess)
{
    TempFolder temp;
    const int status = inChild(temp.path("log"), writeThroughNull);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string log = temp.read("log");
    EXPECT_NE(log.find("\n[crash] SIGSEGV at rva "), std::string::npos) << log;
    EXPECT_NE(log.find(", writing 0000000000000000\n[crash] the stack"), std::string::npos) << log;
    EXPECT_NE(log.find("[crash]    0 rva "), std::string::npos) << log;
    EXPECT_NE(log.find("[crash]    1 rva "), std::string::npos) << log;
}

TEST(CrashReportTest, AnAbortIsReportedWithoutAnAccessAndEndsByItsSignal)
{
    TempFolder temp;
    const int status = inChild(temp.path("log"), abortHere);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string log = temp.read("log");
    EXPECT_NE(log.find("[crash] SIGABRT at libc.so.6+"), std::string::npos) << log;
    EXPECT_EQ(log.find(", reading"), std::string::npos) << log;
    EXPECT_NE(log.find("rva "), std::string::npos) << log; // the test's own frames below libc
}

TEST(CrashReportTest, TheStackStopsAtFortyFramesAndAtANullAddress)
{
    TempFolder temp;
    const int status = inChild(temp.path("log"), [] {
        std::uintptr_t frames[50];
        for (int i = 0; i < 50; ++i)
            frames[i] = 0x10 + std::uintptr_t(i);
        qv::printCrashStack(frames, 50);
        frames[3] = 0;
        qv::printCrashStack(frames, 50);
    });
    ASSERT_TRUE(WIFEXITED(status));
    const std::string log = temp.read("log");
    EXPECT_NE(log.find("[crash]   39 0000000000000037\n[crash]    0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("[crash]   40"), std::string::npos);
    EXPECT_TRUE(log.ends_with("[crash]    2 0000000000000012\n")) << log;
}

TEST(CrashReportTest, TheFatalTextPointsAtTheLogBesideTheProgram)
{
    const qv::FatalText shown = qv::fatalText("The window can't be made", "/opt/game/player");
    EXPECT_EQ(shown.caption, "player");
    EXPECT_EQ(shown.text,
              "The window can't be made\n\nThis is also written in player.log, in the same folder as player.");
    EXPECT_EQ(qv::fatalText("x", "/a/b/quillore.exe").text,
              "x\n\nThis is also written in quillore.log, in the same folder as quillore.exe.");
}

} // namespace
