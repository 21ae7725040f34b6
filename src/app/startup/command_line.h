#pragma once

// The program's command line: main's own options, offered after the host setup's, and the
// splash options read on their own before the window opens.

#include "app/display/splash_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class HostSetup;

struct CommandLineOptions {
    // "--image": the disc image to use, with no search.
    std::string imagePath;
    // "--tty": the title's text output is echoed to standard output.
    bool ttyEcho = false;
    // "--fields": interlaced 480-line drawing skips alternate lines.
    bool fields = false;
    // "--record-gpu": where the GPU trace goes.
    std::string gpuTracePath;
    // "--debug" [PORT]: 0 starts no debug server.
    uint16_t debugPort = 0;
    // "--debug-wait": the debug server waits for a client to say run.
    bool debugWait = false;
};

// The port "--debug" uses when no number follows it.
constexpr uint16_t defaultDebugPort = 4711;

// The line that follows the refusal of an unknown option.
extern const char kUsageLine[];

// The exit code of a run the command line refused.
constexpr int badOptionExit = 2;

// The arguments as UTF-8 text; on this platform they arrive as UTF-8 already.
std::vector<std::string> utf8Arguments(int argc, const char* const* argv);

// Offers each argument after the program's name first to the host setup, then to main's
// own options and the splash options. An unknown argument, or an option whose value is
// missing, is the host setup's option refusal (the first one), an unknown one with the
// usage line under it.
void readCommandLine(const std::vector<std::string>& args, HostSetup& setup, CommandLineOptions& options);

// "--debug", "--debug-wait", "--no-splash" and "--splash" PATH; debugging turns the splash off.
SplashOptions readSplashOptions(const std::vector<std::string>& args);

} // namespace qv
