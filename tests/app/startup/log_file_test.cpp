#include "app/startup/log_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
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

// A run that prints numbered lines on both streams, from two threads, for the seconds
// given, then its closing line, "RUN done COUNT".
pid_t startLoggingRun(const TempFolder& temp, char run, std::chrono::milliseconds length)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    qv::openLogFor(temp.root() / "bin" / "player.exe");
    const auto end = std::chrono::steady_clock::now() + length;
    std::atomic<int> next{0};
    const auto print = [&](std::FILE* stream) {
        // Long lines, so that a write cut in two or written over would show.
        const std::string tail(300, run);
        while (std::chrono::steady_clock::now() < end) {
            const int n = next++;
            std::fprintf(stream, "%c %d %s\n", run, n, tail.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    std::thread other(print, stderr);
    print(stdout);
    other.join();
    std::printf("%c done %d\n", run, next.load());
    ::_exit(0);
}

// The lines of a log, and the numbered lines of one run in it, each checked whole.
struct RunLines {
    std::vector<std::string> other;
    std::set<int> numbers;
    int done = -1;
};

RunLines readRun(const std::string& text, char run)
{
    RunLines lines;
    std::istringstream in(text);
    const std::string tail = " " + std::string(300, run);
    const std::string closing = std::string(1, run) + " done ";
    std::string line;
    const auto number = [](const std::string& digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos ? std::stoi(digits) : -1;
    };
    while (std::getline(in, line)) {
        if (line.rfind(closing, 0) == 0 && number(line.substr(closing.size())) >= 0) {
            lines.done = number(line.substr(closing.size()));
        } else if (line.size() > 2 + tail.size() && line[0] == run && line[1] == ' ' && line.ends_with(tail) &&
                   number(line.substr(2, line.size() - 2 - tail.size())) >= 0) {
            const int n = number(line.substr(2, line.size() - 2 - tail.size()));
            EXPECT_TRUE(lines.numbers.insert(n).second) << "twice: " << n;
        } else {
            lines.other.push_back(line);
        }
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return lines;
}

TEST(LogFileTest, TwoRunsAtOnceKeepEveryLineWholeAndNeitherEmptiesTheOthersLog)
{
    TempFolder temp;
    std::filesystem::create_directories(temp.root() / "bin");
    const pid_t first = startLoggingRun(temp, 'A', std::chrono::milliseconds(2500));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t second = startLoggingRun(temp, 'B', std::chrono::milliseconds(2000));
    for (const pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const std::string head = "build " + qv::buildId() + "\n" + qv::systemVersionText() + "\n";
    const std::string firstLog = temp.read("bin/player.log");
    const std::string secondLog = temp.read("bin/player.2.log");
    ASSERT_EQ(firstLog.rfind(head, 0), 0u);
    ASSERT_EQ(secondLog.rfind(head, 0), 0u);

    // Each run's lines are all in its own log, whole, none lost: every number up to its count.
    const RunLines a = readRun(firstLog.substr(head.size()), 'A');
    const RunLines b = readRun(secondLog.substr(head.size()), 'B');
    for (const RunLines* run : {&a, &b}) {
        ASSERT_GT(run->done, 100);
        EXPECT_EQ(int(run->numbers.size()), run->done);
        EXPECT_EQ(*run->numbers.rbegin(), run->done - 1);
    }
    // The second run says where it writes, and the first's log names it in one line.
    ASSERT_EQ(b.other.size(), 1u);
    EXPECT_EQ(b.other[0], "[log] player.log is being written by another run of this program that is still going, so "
                          "this run writes player.2.log");
    ASSERT_EQ(a.other.size(), 1u);
    EXPECT_EQ(a.other[0], "[log] another run of this program started beside this one (process " +
                              std::to_string(second) + ") and writes player.2.log");

    // Once both have ended, the next run takes the program's own log again and empties it.
    runChild(temp, "third\n");
    EXPECT_EQ(temp.read("bin/player.log"), head + "third\nto stderr\n");
    EXPECT_EQ(temp.read("bin/player.2.log"), secondLog) << "left as the second run left it";
}

} // namespace
