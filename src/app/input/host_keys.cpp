#include "app/input/host_keys.h"

#include "app/display/host_window.h"

#include <cstdio>

namespace qv {

const char kHostKeysHelp[] =
    "host keys: P=pause  Alt+F4=quit  F2=screenshot  F3/F4/F5=step 1/10/60 frames\n"
    "           F1/F8=step back 1/10 (trace replay)  F6=start/stop GPU trace\n"
    "           F7=reload settings.ini and the profile's keys\n"
    "           ~=next mode (console/modern/advanced)  F9=next renderer  F11=fullscreen\n"
    "           the +/= key=HUD (modern/advanced)  F12 (hold)=turbo  M=mark (input recording)\n";

namespace {

std::function<void()> next(const std::function<bool(const std::string&, std::string&)>& command)
{
    if (!command)
        return {};
    return [command] {
        std::string answer;
        command("next", answer);
        std::printf("%s\n", answer.c_str());
    };
}

std::function<void()> frames(const std::function<void(int32_t)>& action, int32_t count)
{
    if (!action)
        return {};
    return [action, count] { action(count); };
}

} // namespace

void registerHostKeys(HostWindow& window, const HostKeyActions& actions)
{
    window.onF2 = actions.screenshot;
    window.onF6 = actions.gpuTrace;
    window.onF9 = next(actions.renderer);
    window.onF7 = {};
    if (actions.reloadSettings)
        window.onF7 = [reload = actions.reloadSettings] {
            std::string answer;
            reload(answer);
            std::printf("%s\n", answer.c_str());
        };
    window.onTilde = next(actions.mode);
    window.onEquals = next(actions.hud);
    window.onF11 = actions.fullscreen;
    window.onM = actions.mark;
    window.onP = actions.pause;
    window.onF3 = frames(actions.step, 1);
    window.onF4 = frames(actions.step, 10);
    window.onF5 = frames(actions.step, 60);
    window.onF1 = frames(actions.stepBack, 1);
    window.onF8 = frames(actions.stepBack, 10);
}

} // namespace qv
