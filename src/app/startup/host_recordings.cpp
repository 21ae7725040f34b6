#include "app/startup/host_recordings.h"

#include "app/startup/host_setup.h"
#include "app/startup/trace_command.h"
#include "console/system.h"
#include "core/title_profile.h"

#include <cstdio>
#include <string>

namespace qv {

const char kHostBuildName[] = "brenmar";

bool HostRecordings::open(System& console, const std::string&, const std::string& imagePath, bool debugging,
                          std::string& reason)
{
    return setup_.startRecordings(console, kHostBuildName, imagePath, debugging, reason);
}

bool HostRecordings::traceCommand(const std::string& argument, std::string& answer)
{
    TraceParts parts{setup_.machine, setup_, sceneTrace_, profile_.releaseRead};
    return qv::traceCommand(parts, argument, answer);
}

bool HostRecordings::startTrace(System& machine, const std::string& path, std::string& answer)
{
    TraceParts parts{&machine, setup_, sceneTrace_, profile_.releaseRead};
    return qv::traceCommand(parts, path, answer);
}

void screenshotKey(HostSetup& setup)
{
    const uint64_t frame = setup.machine ? setup.machine->frameCounter : 0;
    const std::string path = setup.outputs.screenshot(frame);
    std::string text;
    static_cast<void>(setup.takeShot(path, text));
    std::printf("%s\n", text.c_str());
    if (setup.machine)
        setup.inputRecorder.mark(frame, std::string("screenshot ") + path);
}

void HostRecordings::mark(uint64_t frame)
{
    setup_.inputRecorder.mark(frame, "");
}

} // namespace qv
