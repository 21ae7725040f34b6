#include "app/host_recordings.h"

#include "app/host_setup.h"
#include "console/system.h"

#include <cstdio>

namespace qv {

const char kHostBuildName[] = "brenmar";

bool HostRecordings::open(System& console, const std::string&, const std::string& imagePath, bool debugging,
                          std::string& reason)
{
    return setup_.startRecordings(console, kHostBuildName, imagePath, debugging, reason);
}

std::string HostRecordings::continuePerfRecord(const std::string& path, uint64_t frame)
{
    return setup_.carryRecordings(path, frame);
}

void screenshotKey(HostSetup& setup)
{
    const uint64_t frame = setup.machine ? setup.machine->frameCounter : 0;
    char path[256];
    std::snprintf(path, sizeof path, "build/rshot_f%06llu.bmp", static_cast<unsigned long long>(frame));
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
