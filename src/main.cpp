// The program's entry: the log, the allocator's large blocks, the crash report, then the run.

#include <string>

#include "app/input/gamepads.h"
#include "app/startup/command_line.h"
#include "app/startup/crash_report.h"
#include "app/startup/host_objects.h"
#include "app/startup/log_file.h"
#include "app/startup/startup.h"
#include "core/demo_title_registration.h"
#include "core/quillore_module.h"
#include "platform/game_controllers.h"
#include "platform/heap_policy.h"
#include "platform/hid.h"
#include "platform/log.h"
#include "platform/stop_signals.h"
#include "platform/text_ttf.h"
#include "platform/window_sdl.h"

namespace {

// The platform's window and fonts go last, after everything that holds on to them.
qv::plat::SdlWindow platformWindow;
qv::plat::TtfTextDrawer fonts;
// The host's single objects, made before main in their order and gone after it in reverse.
qv::HostObjects hostObjects;
// After them the titles this build runs: the demo title, its lifted program (in the host's
// runtime) and module, and beside it the module of the title Quillore.
struct TitleRegistration {
    TitleRegistration()
    {
        qv::registerDemoTitle(hostObjects.runtime, hostObjects.setup.titles);
        qv::registerTitleModule(hostObjects.setup.titles);
    }
} titleRegistration;

} // namespace

int main(int argc, char** argv)
{
    qv::plat::catchStopSignals();
    const int terminalError = qv::openLog();
    hostObjects.setup.outputs = qv::OutputNames::ofProgram();
    std::string reason;
    if (!qv::plat::settleLargeBlocks(reason))
        qv::logLine("memory", "%s", reason.c_str());
    if (!qv::installCrashReport(reason))
        qv::logLine("crash", "%s", reason.c_str());
    qv::StartEnvironment environment;
    environment.window = &platformWindow;
    environment.terminalError = terminalError;
    environment.unresolvedPath = hostObjects.setup.outputs.unresolvedTargets();
    environment.makePads = [] {
        return std::make_unique<qv::Gamepads>(qv::plat::gamepadLoaders(), qv::plat::makeLinuxHid());
    };
    if (fonts.start(reason))
        environment.text = &fonts;
    else
        qv::logStatus("fonts", "%s; the screens show no text", reason.c_str());
    return qv::runProgram(qv::utf8Arguments(argc, argv), hostObjects, environment);
}
