#include "app/startup/run_end.h"

#include <cinttypes>
#include <cstdio>

#include "app/startup/host_end.h"
#include "app/startup/host_objects.h"
#include "app/startup/unresolved_report.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "platform/log.h"

namespace qv {

namespace {

// The end's waits from the stop on, within the five seconds a quit may take.
constexpr double kEndSeconds = 4.0;

} // namespace

int endRun(HostObjects& host, System& machine, const RunStop& stop, const std::string& unresolvedPath)
{
    // What the run writes is made whole first: the waits on the device and on the builds that
    // follow are bounded, and the program may end inside them.
    host.setup.closeInputRecording();
    host.sound.stop();
    logStatus("stopped", "%s", stop.reason.c_str());
    if (machine.gpu.trace()) {
        std::string text;
        static_cast<void>(host.recordings->traceCommand("stop", text));
        std::fputs(text.c_str(), stdout);
    }
    std::printf("ran %" PRIu64 " frames, %" PRIu64 " interrupts, %" PRIu64 " audio frames played (%" PRIu64
                " discarded)\n",
                machine.frameCounter, host.runtime.interruptsTaken, host.sound.framesHanded(),
                host.sound.discardedSinceStart());
    uint32_t unresolved = 0;
    host.runtime.unresolvedTargets(unresolved);
    if (unresolved > 0) {
        std::string report;
        unresolvedReport(host.runtime, report);
        std::fputs(report.c_str(), stdout);
        writeUnresolvedFile(host.runtime, unresolvedPath);
    }
    host.stopDeadline.arm(kEndSeconds, stop.exitCode);
    endHostSetup(host);
    return stop.exitCode;
}

} // namespace qv
