#include "app/startup/world_refresh.h"

#include "app/settings/backend_settings_source.h"
#include "app/startup/host_objects.h"

namespace qv {

namespace {

HostWorld::Host hostRecord(HostObjects& host, System* machine, const BackendSettings& settings)
{
    HostWorld::Host record;
    record.machine = machine;
    record.title = host.setup.titleModule;
    record.describesWorld = host.setup.profile.describesWorld;
    record.settings = &settings;
    record.renderer = host.setup.presentation.current();
    record.traceReplay = host.replayingTrace;
    record.trace = host.recordings->sceneTraceWriter();
    return record;
}

} // namespace

void refreshWorld(HostObjects& host, System& machine)
{
    const BackendSettingsSource settings(host.setup.settings);
    // No timeline yet: the world steps at the refresh number, and a frame waits for its
    // stage folder.
    host.world.refresh(hostRecord(host, &machine, settings), nullptr, false);
}

void addWorldReport(HostObjects& host)
{
    host.setup.hooks.world = [&host](const std::string& arguments, std::string* reply) {
        const BackendSettingsSource settings(host.setup.settings);
        *reply = host.world.command(arguments, hostRecord(host, host.setup.machine, settings));
        return true;
    };
}

} // namespace qv
