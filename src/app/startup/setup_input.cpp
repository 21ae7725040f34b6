#include "app/startup/setup_input.h"

#include "app/startup/host_setup.h"

namespace qv {

InputHost setupInput(HostSetup& setup)
{
    return InputHost{setup.settings,
                     setup.settingsPath,
                     setup.machine,
                     setup.window,
                     setup.scriptedPresses,
                     setup.inputRecorder,
                     setup.hooks.applyInputSettings,
                     [&setup] { return setup.titleCameraMode(); }};
}

} // namespace qv
