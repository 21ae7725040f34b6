#include "app/startup/world_refresh.h"

#include "app/pacing/pace_record.h"
#include "app/settings/backend_settings_source.h"
#include "app/startup/host_objects.h"
#include "base/time_units.h"
#include "console/system.h"

namespace qv {

namespace {

// The host's record without its output.
HostWorld::Host hostRecord(HostObjects& host, System* machine, const BackendSettings& settings)
{
    HostWorld::Host record;
    record.machine = machine;
    record.title = host.setup.titleModule;
    record.describesWorld = host.setup.profile.describesWorld;
    record.settings = &settings;
    return record;
}

} // namespace

void stepWorld(HostObjects& host, System& machine, const std::function<double()>& worldTime, bool scheduled)
{
    const BackendSettingsSource settings(host.setup.settings);
    HostWorld::Host record = hostRecord(host, &machine, settings);
    IRenderer* renderer = host.setup.presentation.current();
    host.worldOutput.use(renderer, host.recordings->sceneTraceWriter());
    // Before a renderer has started the world has nothing to draw with: no guest.
    record.output = renderer ? &host.worldOutput : nullptr;
    if (PaceRecord* perf = host.setup.perf)
        record.recordEvent = [perf, &machine](const std::string& text) {
            perf->writeEvent(machine.frameCounter, monotonicMs(), text);
        };
    host.world.refresh(record, worldTime, scheduled);
}

double WorldRefresh::step(const std::function<double()>& worldTime, bool scheduled)
{
    System* machine = host_.setup.machine;
    if (!machine)
        return -1.0;
    stepWorld(host_, *machine, worldTime, scheduled);
    return host_.world.stepTime();
}

double WorldRefresh::timeline()
{
    const System* machine = host_.setup.machine;
    return machine ? double(machine->frameCounter) : 0.0;
}

void addWorldReport(HostObjects& host)
{
    host.setup.hooks.world = [&host](const std::string& arguments, std::string* reply) {
        const BackendSettingsSource settings(host.setup.settings);
        // An output of its own over the same renderer and trace: the pictures' thread may be
        // drawing through the refreshes' one.
        RendererWorldOutput output(host.setup.presentation.current(), host.recordings->sceneTraceWriter());
        HostWorld::Host record = hostRecord(host, host.setup.machine, settings);
        record.output = &output;
        *reply = host.world.command(arguments, record);
        return true;
    };
}

} // namespace qv
