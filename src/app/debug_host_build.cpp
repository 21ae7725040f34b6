#include "app/debug_host_build.h"

#include "app/audio_command.h"
#include "app/debug_host.h"
#include "app/disc_report.h"
#include "app/frametime_command.h"
#include "app/host_objects.h"
#include "app/rec_status.h"
#include "app/unresolved_report.h"
#include "console/cpu_context.h"
#include "console/lifted_runtime.h"

namespace qv {

DebugHost buildDebugHost(HostObjects& host, rec::CpuContext& ctx)
{
    DebugHost debugHost;
    debugHost.engineName = "rec";
    debugHost.context = &ctx;
    debugHost.hi = &ctx.hi;
    debugHost.lo = &ctx.lo;
    debugHost.cop0 = ctx.cop0;
    debugHost.loadTags = ctx.loadTags;
    debugHost.currentAddress = [&ctx] { return ctx.pc; };
    debugHost.currentAddressAgain = debugHost.currentAddress;
    const rec::Runtime& runtime = host.runtime;
    debugHost.lookup = [&runtime](uint32_t address, uint32_t& firstWord) {
        return runtime.findFunction(address) && runtime.firstWord(address, firstWord) ? 1 : 0;
    };
    debugHost.status = [&runtime, &ctx](std::string& out) { recStatusText(runtime, ctx, out); };
    debugHost.idle = [&host] {
        host.window.pumpMessages();
        host.pictures->presentHeld();
        if (!host.window.open)
            host.debug->quitRequest = true;
    };
    debugHost.renderer = [&host](const std::string& arguments, std::string& answer) {
        return host.setup.selectRenderer(arguments, answer);
    };
    debugHost.shot = [&host](const std::string& arguments, std::string& answer) {
        return host.debug->shotCommand(arguments, answer);
    };
    debugHost.settings = [&host](const std::string& arguments, std::string& answer) {
        return host.setup.settingsCommand(arguments, answer);
    };
    debugHost.trace = [&host](const std::string& arguments, std::string& answer) {
        return host.recordings->traceCommand(arguments, answer);
    };
    debugHost.input = [&host](const std::string& arguments, std::string& answer) {
        return host.input->inputCommand(arguments, answer);
    };
    host.setup.hooks.disc = [&host](const std::string&, std::string* reply) { return discReport(host, *reply); };
    host.setup.addCommands(debugHost);
    debugHost.commands.push_back(frametimeCommand(host.framePace, host.pacer, [&host] { return host.pacer.report(); }));
    debugHost.commands.push_back(audioCommand(host.sound));
    addRenderCommand(debugHost, host.hold);
    debugHost.unresolved = [&runtime](std::string& out) { unresolvedReport(runtime, out); };
    return debugHost;
}

void attachDebugHost(DebugLink& server, System& machine, const DebugHost& debugHost)
{
    server.attach(machine, debugHost);
}

void waitForRunCommand(DebugLink& server, const std::string& text)
{
    server.holdUntilRun(text);
}

} // namespace qv
