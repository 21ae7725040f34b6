#include "app/startup/debug_host_build.h"

#include "app/debug/audio_command.h"
#include "app/debug/debug_host.h"
#include "app/debug/debug_server.h"
#include "app/debug/frametime_command.h"
#include "app/recordings/rec_status.h"
#include "app/startup/disc_report.h"
#include "app/startup/host_objects.h"
#include "app/startup/stage_command.h"
#include "app/startup/unresolved_report.h"
#include "app/startup/world_refresh.h"
#include "console/cpu_context.h"
#include "console/lifted_runtime.h"
#include "render/capture/scene_capture.h"

namespace qv {

DebugHost buildDebugHost(HostObjects& host, rec::CpuContext& ctx)
{
    DebugHost debugHost;
    debugHost.engine = "rec";
    debugHost.regs = ctx.r;
    debugHost.hi = &ctx.hi;
    debugHost.lo = &ctx.lo;
    debugHost.cop0 = ctx.cop0;
    debugHost.regTags = ctx.loadTags;
    debugHost.pc = [&ctx] { return ctx.pc; };
    debugHost.writerPc = debugHost.pc;
    const rec::Runtime& runtime = host.runtime;
    debugHost.liftedAt = [&runtime](uint32_t address, uint32_t* firstWord) {
        return runtime.findFunction(address) && runtime.firstWord(address, *firstWord) ? 1 : 0;
    };
    debugHost.statusLines = [&runtime, &ctx](std::string& out) { recStatusText(runtime, ctx, out); };
    debugHost.whilePaused = [&host] {
        host.window.pumpMessages();
        host.pictures->presentHeld();
        if (!host.window.open) {
            host.debug.paused = false;
            host.debug.quitRequested = true;
        }
    };
    const auto answering = [](auto command) {
        return [command](const std::string& arguments, std::string* out) { return command(arguments, *out); };
    };
    lendSetup(debugHost, host.setup);
    debugHost.shot = answering([&host](const std::string& arguments, std::string& answer) {
        return host.shots->shotCommand(arguments, answer);
    });
    debugHost.settings = answering([&host](const std::string& arguments, std::string& answer) {
        return host.setup.settingsCommand(arguments, answer);
    });
    debugHost.trace = answering([&host](const std::string& arguments, std::string& answer) {
        return host.recordings->traceCommand(arguments, answer);
    });
    debugHost.input = answering([&host](const std::string& arguments, std::string& answer) {
        return host.input->inputCommand(arguments, answer);
    });
    host.setup.hooks.disc = [&host](const std::string&, std::string* reply) { return discReport(host, *reply); };
    addWorldReport(host);
    host.setup.hooks.stage = [&host](const std::string& arguments, std::string* reply) {
        return stageCommand(host.setup, arguments, *reply);
    };
    host.setup.addCommands(debugHost);
    FramePipeline& pipeline = host.pipeline;
    debugHost.commands.push_back(
        frametimeCommand(pipeline.framePace(), pipeline.pacer(), [&pipeline] { return pipeline.pacer().report(); }));
    debugHost.commands.push_back(audioCommand(host.sound));
    addRenderCommand(debugHost, host.hold);
    debugHost.unresolved = [&runtime](std::string& out) { unresolvedReport(runtime, out); };
    debugHost.operands = host.setup.profile.operands;
    return debugHost;
}

void lendSetup(DebugHost& debugHost, HostSetup& setup)
{
    debugHost.renderer = [&setup](const std::string& arguments, std::string* answer) {
        return setup.selectRenderer(arguments, *answer);
    };
    debugHost.sceneCapture = [&setup](bool make) {
        return setup.sceneCapture || make ? &setup.hostCapture() : nullptr;
    };
    debugHost.captureNeed = [&setup] { return setup.captureNeed(); };
    debugHost.adapters = &setup.adapters;
}

void attachDebugHost(DebugServer& server, System& machine, DebugHost debugHost)
{
    server.attach(&machine, std::move(debugHost));
}

void waitForRunCommand(DebugServer& server, const std::string& text)
{
    server.pause(text);
}

} // namespace qv
