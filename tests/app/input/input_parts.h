#pragma once

// What start-up holds for the host's input, here a test's own: the settings, the machine and
// window, the command line's presses, the input history, the settings hook and the camera note.

#include <functional>
#include <string>
#include <vector>

#include "app/input/input_recorder.h"
#include "app/input/pad_buttons.h"
#include "app/input/player_input.h"
#include "app/settings/graphics_settings.h"

namespace qv::test {

struct InputParts {
    GraphicsSettings settings;
    std::string settingsPath;
    System* machine = nullptr;
    HostWindow* window = nullptr;
    std::vector<ScriptedPress> scriptedPresses;
    InputRecorder inputRecorder;
    std::function<void()> applyInputSettings;
    // What the host says of the title's camera in the input report.
    std::string cameraNote;

    InputHost host()
    {
        return {settings, settingsPath, machine, window, scriptedPresses, inputRecorder, applyInputSettings, [this] {
                    return cameraNote;
                }};
    }
};

} // namespace qv::test
