// Measures what the program itself costs while it runs the demo disc paced at 60 vblanks a
// second: it runs build/quillore with SDL's offscreen window for a few seconds and prints
// the process's CPU time per second of running, and the frames it ran a second. A host that
// sleeps through its waits spends a small share of one core; one that spins spends it all.
//
//     build/qv_paced_run [--xvfb] [seconds [program options...]]
//
// The program's options follow the seconds, so the window's size can be given (`--window
// 320 240` leaves the console renderer's scaling out of the measure). With --xvfb the
// window is a real one on an X server of the run's own, and the server's CPU time, which
// the pictures shown cost it, is given beside the program's.

#include <sys/wait.h>
#include <unistd.h>

#include "test_paths.h"
#include "xvfb_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process's user and system time so far, in seconds; negative when it cannot be read.
double cpuSeconds(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which is in brackets and may hold blanks.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // State is field 3 of the line; user time is field 14, system time 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        else if (index == 15)
            system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    const bool onX = argc > 1 && std::string(argv[1]) == "--xvfb";
    const int first = onX ? 2 : 1;
    const double seconds = argc > first ? std::atof(argv[first]) : 5.0;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: qv_paced_run [--xvfb] [seconds [program options...]]\n");
        return 2;
    }
    qv::test::Xvfb server;
    std::string reason;
    if (onX && !server.start(reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("qv_paced_run." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A copy of the program keeps its log, which lies beside it, in a folder of its own.
    const std::filesystem::path program = folder / "quillore";
    std::filesystem::copy_file(QV_PROGRAM, program, std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path log = folder / "quillore.log";
    const std::string userDir = (folder / "user").string();

    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        if (onX) {
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::setenv("DISPLAY", server.name().c_str(), 1);
        } else {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<const char*> args{"quillore",   "--image",       QV_DEMO_DISC,
                                      "--user-dir", userDir.c_str(), "--no-splash"};
        for (int i = first + 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(program.c_str(), const_cast<char* const*>(args.data()));
        ::_exit(127);
    }

    // The run is measured from the moment the renderers have started: the title's entry is
    // a step away, and the start-up's own work is left out.
    int status = 0;
    while (readFile(log).find("renderers: ") == std::string::npos) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before it ran the title:\n%s", readFile(log).c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuSeconds(child);
    const double serverStart = onX ? cpuSeconds(server.pid()) : 0.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpuEnd = cpuSeconds(child);
    const double serverEnd = onX ? cpuSeconds(server.pid()) : 0.0;
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);

    const std::string text = readFile(log);
    std::filesystem::remove_all(folder);
    const size_t at = text.find("\nran ");
    if (cpuStart < 0 || cpuEnd < 0 || at == std::string::npos) {
        std::fprintf(stderr, "the run could not be measured:\n%s", text.c_str());
        return 1;
    }
    const unsigned long long frames = std::strtoull(text.c_str() + at + 5, nullptr, 10);
    const double cpu = cpuEnd - cpuStart;
    std::printf("ran %.2f s: %.1f%% of one core (%.3f s of CPU time a second, %.2f ms a frame), %.2f frames a second\n",
                ran, 100.0 * cpu / ran, cpu / ran, frames ? 1000.0 * cpu / double(frames) : 0.0, double(frames) / ran);
    if (onX)
        std::printf("the X server: %.1f%% of one core\n", 100.0 * (serverEnd - serverStart) / ran);
    return 0;
}
