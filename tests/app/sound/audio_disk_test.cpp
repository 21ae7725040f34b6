// The program itself with SDL's disk audio driver: the demo's tone reaches the file with its
// pitch, and no frame is lost between the sound unit and the file.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "temp_folder.h"

namespace qv::test {
namespace {

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The left channel of the disk driver's file: 16-bit stereo frames, little-endian.
std::vector<int16_t> leftChannel(const std::filesystem::path& file)
{
    const std::string bytes = readText(file);
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = int16_t(uint8_t(bytes[4 * i]) | uint8_t(bytes[4 * i + 1]) << 8);
    return left;
}

// The demo's tone: one ADPCM block of 14 high and 14 low samples, played at pitch 0x400,
// a quarter of the 44,100 Hz rate: 112 frames a cycle.
constexpr double tonePeriodFrames = 112.0;

TEST(AudioDiskTest, TheDemosToneReachesTheDiskDriversFileWholeAndInTune)
{
    TempFolder temp;
    const std::filesystem::path program = temp.root() / "quillore";
    std::filesystem::copy_file(std::filesystem::path(QV_TOOLS_DIR).parent_path() / "quillore", program);
    const std::filesystem::path log = temp.root() / "quillore.log";
    const std::filesystem::path sound = temp.root() / "sound.raw";
    const std::string userDir = temp.path("user");

    // The disk driver takes a period every 5 ms, twice as fast as the game makes its frames,
    // so that a run slowed and hurried by a busy machine never piles up a burst to trim: the
    // card runs short after each video frame's frames instead, and fades them out and in.
    // Half a second of depth keeps what piles up far from a trim all the same; the date keeps
    // the settings from being set aside as an older build's.
    std::filesystem::create_directories(userDir);
    std::ofstream(std::filesystem::path(userDir) / "settings.ini")
        << "[settings]\nbuild = test\nbuild_date = 2999-01-01 00:00:00 UTC\n\n[audio]\nbuffer_ms = 500\n";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "5", 1);
        // Select held keeps the demo's music off and Start skips its intro: its tone is all
        // there is to hear.
        ::execl(program.c_str(), "quillore", "--tty", "--image", QV_DEMO_DISC, "--user-dir", userDir.c_str(),
                "--no-splash", "--hold", "select", "--hold", "start", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Three seconds of the game: its tone at the start and another two seconds later.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    int status = 0;
    bool exited = false;
    while (readText(log).find("frame 180,") == std::string::npos) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() > giveUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!exited) {
        ::kill(child, SIGTERM);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    const std::string text = readText(log);
    ASSERT_FALSE(exited) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_NE(text.find("audio: 44100 Hz stereo, the wasapi way"), std::string::npos) << text;
    EXPECT_NE(text.find("the managed buffer's target 500 ms"), std::string::npos) << text;

    // Nothing was discarded or trimmed, and the file holds every frame the card was handed
    // but the few still in the stream's buffer when it closed.
    const size_t ran = text.find("audio frames played (");
    ASSERT_NE(ran, std::string::npos) << text;
    const size_t playedAt = text.rfind(", ", ran) + 2;
    const uint64_t played = std::stoull(text.substr(playedAt));
    const uint64_t discarded = std::stoull(text.substr(ran + 21));
    EXPECT_EQ(discarded, 0u) << text;
    const std::vector<int16_t> left = leftChannel(sound);
    EXPECT_GE(left.size() + 2 * 1323, played) << text;
    EXPECT_GT(played, 44100u) << text;

    // Zero crossings inside the tone, where the wave is loud on both sides of them.
    std::vector<size_t> crossings;
    for (size_t i = 4; i + 4 < left.size(); ++i) {
        const bool crosses = (left[i - 1] < 0) != (left[i] < 0);
        if (crosses && std::abs(left[i - 4]) > 1000 && std::abs(left[i + 3]) > 1000)
            crossings.push_back(i);
    }
    size_t halves = 0;
    double total = 0.0;
    for (size_t i = 1; i < crossings.size(); ++i) {
        const size_t gap = crossings[i] - crossings[i - 1];
        if (gap > size_t(tonePeriodFrames * 0.75))
            continue; // between two tones, or across a fade between two video frames' frames
        // A frame lost or doubled inside a tone would break its half cycle.
        EXPECT_NEAR(double(gap), tonePeriodFrames / 2.0, 2.0) << "at frame " << crossings[i];
        total += double(gap);
        ++halves;
    }
    ASSERT_GT(halves, 100u) << "half cycles of the tone found";
    const double pitch = 44100.0 / (2.0 * total / double(halves));
    // Within the rate correction: the slowed rate while the card catches up is 1 % below.
    EXPECT_NEAR(pitch, 44100.0 / tonePeriodFrames, 44100.0 / tonePeriodFrames * 0.015);
}

} // namespace
} // namespace qv::test
