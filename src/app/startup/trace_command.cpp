#include "app/startup/trace_command.h"

#include <cstdio>
#include <memory>

#include "app/disc/disc_checks.h"
#include "app/startup/host_setup.h"
#include "console/gpu_trace.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_writer.h"

namespace qv {

namespace {

bool stopTrace(TraceParts& parts, const GpuTrace& running, std::string& out)
{
    const std::string path = running.path().string();
    char line[1024];
    std::snprintf(line, sizeof line, "[gpu trace] stopped: %llu frames, %llu words -> %s\n",
                  static_cast<unsigned long long>(running.frameMarks()),
                  static_cast<unsigned long long>(running.wordsWritten()), path.c_str());
    const std::string carried = parts.setup.stopCarried(path);
    parts.machine->gpu.stopTrace();
    out = line;
    const std::string scene = parts.sceneTrace.stop();
    if (!scene.empty())
        out += scene + "\n";
    if (!carried.empty())
        out += carried + "\n";
    return true;
}

bool startTrace(TraceParts& parts, const std::string& argument, std::string& out)
{
    System& machine = *parts.machine;
    std::string path = argument;
    if (path.empty())
        path = parts.setup.outputs.gpuTrace(machine.frameCounter);
    std::string reason;
    if (!machine.gpu.startTrace(path, reason, discSerial(machine.bootPath), parts.release)) {
        out = "[gpu trace] " + reason;
        return false;
    }
    out = "[gpu trace] recording to " + path + "\n";
    HostSetup& setup = parts.setup;
    SceneCapture& capture = setup.hostCapture();
    if (!machine.captureAttached())
        machine.attachCapture(capture);
    const WideViewSource wideView = [&setup](float& factor) {
        factor = float(setup.windowAspect);
        return setup.wideInForce;
    };
    std::string message;
    static_cast<void>(parts.sceneTrace.start(capture, &machine.gpu.publishedDraws, path, machine.bootPath, &message,
                                             setup.traceMemories(), wideView));
    out += message + "\n";
    out += setup.carryRecordings(path, machine.frameCounter) + "\n";
    return true;
}

} // namespace

bool traceCommand(TraceParts& parts, const std::string& argument, std::string& out)
{
    if (!parts.machine) {
        out = "no machine";
        return false;
    }
    if (const GpuTrace* running = parts.machine->gpu.trace()) {
        if (argument == "?") {
            out = "recording to " + running->path().string() + "\n";
            return true;
        }
        return stopTrace(parts, *running, out);
    }
    if (argument == "stop" || argument == "?") {
        out = "no recording is running\n";
        return true;
    }
    return startTrace(parts, argument, out);
}

} // namespace qv
