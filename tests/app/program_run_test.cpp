// The program itself, run as a process: it boots the demo disc's lift headless and ends
// cleanly when its window is asked to close (SDL turns SIGTERM into a quit message).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace qv::test {
namespace {

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramRunTest, TheDemoDiscBootsHeadlessAndAClosedWindowEndsTheRunCleanly)
{
    TempFolder temp;
    // A copy of the program keeps its log, which lies beside it, in the test's own folder.
    const std::filesystem::path program = temp.root() / "quillore";
    std::filesystem::copy_file(std::filesystem::path(QV_TOOLS_DIR).parent_path() / "quillore", program);
    const std::filesystem::path log = temp.root() / "quillore.log";
    const std::string userDir = temp.path("user");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(program.c_str(), "quillore", "--image", QV_DEMO_DISC, "--user-dir", userDir.c_str(), "--no-splash",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Once the renderers have started the lifted entry is a step away; a closed window then
    // ends the run at the next frame's message pump.
    int status = 0;
    bool exited = false;
    while (readFile(log).find("renderers: ") == std::string::npos) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        ::usleep(20'000);
    }
    ASSERT_FALSE(exited) << readFile(log);
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = readFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("booting QVDM_000.01 from recompiled code"), std::string::npos) << text;
    EXPECT_NE(text.find("stopped: window closed\nran "), std::string::npos) << text;
    const size_t ran = text.find("\nran ");
    ASSERT_NE(ran, std::string::npos) << text;
    EXPECT_GT(std::stoull(text.substr(ran + 5)), 0u) << "frames run before the window closed";
}

} // namespace
} // namespace qv::test
