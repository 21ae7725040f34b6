#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(LogTest, WritesTheTagTheFormattedMessageAndOneLineEnd)
{
    const std::string longWord(5000, 'x');
    struct Case {
        std::function<void()> write;
        std::string expected;
    };
    const Case cases[] = {
        {[] { qv::logLine("card", "%s; counted", "frame 70 lost"); }, "[card] frame 70 lost; counted\n"},
        {[] { qv::logLine("rec", "at 0x%08X, %u deep", 0x80010000u, 12u); }, "[rec] at 0x80010000, 12 deep\n"},
        {[] { qv::logLine("gpu trace", "%s", ""); }, "[gpu trace] \n"},
        {[] { qv::logLine("rec", "100%% of it\n      and a second line"); },
         "[rec] 100% of it\n      and a second line\n"},
        // Longer than any fixed buffer a formatter might keep.
        {[&] { qv::logLine("crash", "%s.", longWord.c_str()); }, "[crash] " + longWord + ".\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        c.write();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST(LogTest, StatusLinesCarryTheirLabelAndGoToTheirStream)
{
    testing::internal::CaptureStdout();
    qv::logStatus("disc change", "the game asks for %s at frame %d", "SLUS-00001", 120);
    qv::logStatus("audio", "no output device opened, so no sound");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "disc change: the game asks for SLUS-00001 at frame 120\naudio: no output device opened, so no sound\n");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    qv::logStatusError("gpu trace", "write failed on %s", "/full/disc.trace");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gpu trace: write failed on /full/disc.trace\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LogTest, TheLineIsOutBeforeTheProgramEnds)
{
    // A child whose standard output is a fully buffered pipe logs a line and ends without
    // flushing anything: the line is in the pipe all the same.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(stdout); // nothing of ours waits in the buffer the child inherits
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        static char buffer[4096];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        qv::logLine("rec", "frame %d", 7);
        _exit(0);
    }
    close(ends[1]);
    std::string read;
    char chunk[256];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        read.append(chunk, size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(read, "[rec] frame 7\n");
}

} // namespace
