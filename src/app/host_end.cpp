#include "app/host_end.h"

#include "app/host_objects.h"
#include "render/renderer.h"

namespace qv {

void endHostSetup(HostObjects& host)
{
    HostSetup& setup = host.setup;
    if (setup.hooks.recall)
        setup.hooks.recall("the program's end");
    FrameClock& clock = host.pacer.clock;
    if (clock.preciseSleeps) {
        clock.preciseSleeps = false;
        clock.source->keepTimerResolution(false);
    }
    setup.display.end();
    Presentation& presentation = setup.presentation;
    if (presentation.accessHook)
        presentation.accessHook();
    for (size_t i = 0; i < presentation.renderers.size() && i < presentation.started.size(); ++i)
        if (presentation.started[i])
            presentation.renderers[i]->stop();
    host.input->stopInput();
}

} // namespace qv
