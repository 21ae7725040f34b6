#pragma once

// The program's run, from the command line to the title's end: the host is brought up in
// its fixed order, the title's entry point is dispatched into the lifted code, and the
// host is shut down when the run stops. Main gives it the host's objects and the platform
// window; tests give it their own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class HostPads;
class HostSetup;
struct HostObjects;
class IRenderer;

namespace plat {
class TextDrawer;
class Window;
} // namespace plat

struct StartEnvironment {
    plat::Window* window = nullptr;
    plat::TextDrawer* text = nullptr; // the screens' fonts; none draws no text
    // Where the run's unresolved dispatch targets are written (OutputNames); empty writes none.
    std::string unresolvedPath;
    // The renderers the host setup chooses from; empty makes the two console renderers.
    std::function<std::vector<std::unique_ptr<IRenderer>>(HostSetup&)> makeRenderers;
    // The host's game pads; empty reads none.
    std::function<std::unique_ptr<HostPads>()> makePads;
    // The standard error the program was started with, before the log took it; -1 for none.
    int terminalError = -1;
};

// The process's exit code: 0 after a run that reached the title and when the window
// closed before it could; 1 after a start-up failure; 2 when the command line was refused.
int runProgram(const std::vector<std::string>& args, HostObjects& host, const StartEnvironment& env);

} // namespace qv
