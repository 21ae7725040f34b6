#include "app/startup/start_failure.h"

#include <cstdio>
#include <unistd.h>

#include "app/disc/disc_checks.h"
#include "app/startup/command_line.h"
#include "app/startup/host_end.h"
#include "app/startup/host_objects.h"
#include "console/disc.h"

namespace qv {

const char kQuitHint[] = "Press Esc or close the window to quit.";

int refuseCommandLine(const std::string& refusal, int terminal, const FatalBox& box)
{
    showFatal(refusal, box);
    const std::string line = refusal + "\n";
    if (terminal >= 0 && ::write(terminal, line.data(), line.size()) < 0) {
        // A terminal that takes no line: the log and the box still say it.
    }
    return badOptionExit;
}

int showStartFailure(const FailureContext& context, const std::string& caption, const std::string& text)
{
    std::printf("%s%s%s\n", caption.c_str(), text.empty() ? "" : ": ", text.c_str());
    if (!context.splash->debugging)
        context.host->screen.showMessage(caption, text, kQuitHint, -1.0, context.keepGoing);
    endHostSetup(*context.host);
    return 1;
}

int discStartFailure(const FailureContext& context, const std::filesystem::path& image, const std::string& caption,
                     const std::string& reason)
{
    const std::u8string path = image.u8string();
    std::printf("%s: %s\n", reinterpret_cast<const char*>(path.c_str()), reason.c_str());
    DiscProbe probe;
    Disc disc;
    probeDiscImage(probe, disc, image, true);
    return showStartFailure(context, probe.status == DiscProbe::refused ? probe.message : caption, "");
}

} // namespace qv
