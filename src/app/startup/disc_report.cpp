#include "app/startup/disc_report.h"

#include "app/startup/host_objects.h"
#include "console/system.h"
#include "core/title_module.h"

namespace qv {

bool discReport(const HostObjects& host, std::string& out)
{
    const System* machine = host.setup.machine;
    if (!machine) {
        out = "no machine";
        return false;
    }
    TitleModule* module = host.setup.titleModule;
    out = "in the drive: " + machine->discImagePath + (machine->cdrom.lidOpen() ? " (the lid is open)" : "") + "\n";
    const std::string& release = host.profile.releaseRead;
    out += "release: " + (module ? (release.empty() ? "pressed" : release) : "- (no title module to say)") +
           " (the disc booted, by the title module)\n";
    out += "the game: ";
    if (!module) {
        out += "no title module for this disc, so nothing is read";
    } else {
        const DiscRequest asked = module->discRequest(machine->bus, 0);
        if (asked.kind == DiscRequest::asksForDisc)
            out += "asks for " + asked.text;
        else if (asked.kind == DiscRequest::changing)
            out += "going through a change";
        else
            out += "asks for nothing";
    }
    out += "\n";
    out += host.discChange.report(*machine);
    return true;
}

} // namespace qv
