#include "app/startup/host_end.h"

#include "app/startup/host_objects.h"
#include "app/startup/registry_catalogue.h"
#include "render/renderer.h"

namespace qv {

void HostSetup::end(DisplayPacer& pacer, HostInput& input)
{
    if (hooks.recall)
        hooks.recall("the program's end");
    pacer.endPreciseSleeps();
    display.end();
    presentation.touch();
    // The catalogue's packages go before the renderers do. The run's stop is taken back:
    // the end's waits for the device are bounded by the program's end instead, and none may
    // give up, since what they wait for is let go after them.
    for (auto& renderer : presentation.renderers) {
        renderer->lendCatalogue(nullptr);
        renderer->lendPackageViews(nullptr);
        renderer->lendWaitStop(nullptr);
    }
    catalogue.reset();
    for (size_t i = 0; i < presentation.renderers.size() && i < presentation.started.size(); ++i)
        if (presentation.started[i])
            presentation.renderers[i]->stop();
    input.stopInput();
}

void endHostSetup(HostObjects& host)
{
    host.setup.end(host.pipeline.pacer(), *host.input);
    host.pictures->end();
    // Every renderer goes with its device now, before main returns: a Vulkan device left to
    // the program's exit would be destroyed after the exit handlers of the driver that made it.
    host.worldOutput.use(nullptr, nullptr);
    host.setup.presentation.release();
}

} // namespace qv
