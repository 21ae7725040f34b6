#pragma once

// How start-up reports a failure before the title runs: printed to the log and, unless the
// run is being debugged, shown on the message screen until Esc or a closed window; then
// the host setup ends. Both give 1, the exit code.

#include "app/startup/crash_report.h"

#include <filesystem>
#include <functional>
#include <string>

namespace qv {

struct HostObjects;
struct SplashOptions;

struct FailureContext {
    HostObjects* host = nullptr;
    const SplashOptions* splash = nullptr;
    // Pumps the window's messages; whether it is still open.
    std::function<bool()> keepGoing;
};

// The hint under every start-up failure on the screen.
extern const char kQuitHint[];

// The command line's refusal: in the log, on the terminal's standard error (`terminal`, none
// when -1) and in the fatal box; gives 2, the exit code of a bad option.
int refuseCommandLine(const std::string& refusal, int terminal, const FatalBox& box);

int showStartFailure(const FailureContext& context, const std::string& caption, const std::string& text);
// Prints the image and the reason; the caption is the disc probe's sentence when the probe
// refuses the image.
int discStartFailure(const FailureContext& context, const std::filesystem::path& image, const std::string& caption,
                     const std::string& reason);

} // namespace qv
