#include "app/startup/world_refresh.h"

#include "app/pacing/pace_record.h"
#include "app/settings/backend_settings_source.h"
#include "app/startup/host_objects.h"
#include "base/time_units.h"
#include "console/system.h"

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
    HostWorld::Host record = hostRecord(host, &machine, settings);
    if (PaceRecord* perf = host.setup.perf)
        record.recordEvent = [perf, &machine](const std::string& text) {
            perf->writeEvent(machine.frameCounter, monotonicMs(), text);
        };
    // No timeline yet: the world steps at the refresh number, and a frame waits for its
    // stage folder.
    host.world.refresh(record, nullptr, false);
}

void addWorldReport(HostObjects& host)
{
    host.setup.hooks.world = [&host](const std::string& arguments, std::string* reply) {
        const BackendSettingsSource settings(host.setup.settings);
        *reply = host.world.command(arguments, hostRecord(host, host.setup.machine, settings));
        return true;
    };
    host.setup.hooks.worldTimings = [&host] { return host.world.timingsText(); };
}

} // namespace qv
