#include "app/startup/start_pictures.h"

#include "app/pacing/pace_record.h"
#include "app/pictures/host_pictures.h"
#include "app/startup/host_objects.h"
#include "app/startup/slice_hook.h"
#include "base/time_units.h"
#include "console/system.h"
#include "platform/clock.h"

#include <memory>

namespace qv {

void attachPictures(HostObjects& host)
{
    HostSetup& setup = host.setup;
    HostPictures::Reach reach;
    reach.frameCounter = [&setup]() -> uint64_t { return setup.machine ? setup.machine->frameCounter : 0; };
    reach.writeEvent = [&setup](const std::string& text) {
        if (setup.perf)
            setup.perf->writeEvent(setup.machine ? setup.machine->frameCounter : 0, monotonicMs(), text);
    };
    reach.renderPaused = [&host] { return host.hold.renderWhileHeld; };
    // The world is posed between refreshes while the main thread runs the title; the
    // renderer is taken back before the next refresh touches the world again.
    reach.pose = [&host](double worldTime) { return host.world.drawPose(worldTime); };
    reach.dataEnd = [&host] { return host.world.dataEnd(); };
    // A stop asked while the game's thread waits for a picture still drawn ends the run
    // there, as the window's pump or the debug port's poll would have ended it.
    reach.stopAsked = [&host](double waitedMs) {
        return !host.stopDeadline.armed() && host.deviceStop.stopping(waitedMs);
    };
    reach.leaveForStop = [] { throw Quit{}; };
    // The old object goes first, so its access hook is off the renderer set before the new one's is on.
    host.pictures.reset();
    auto made = std::make_unique<HostPictures>(setup.settings, setup.presentation, std::move(reach));
    HostPictures* pictures = made.get();
    host.pictures = std::move(made);

    setup.hooks.recall = [pictures](const char* reason) { pictures->recall(reason); };
    setup.hooks.rendererWide = [pictures] { return pictures->currentWide(); };
    setup.hooks.threads = [pictures](const std::string& arguments, std::string* reply) {
        *reply = pictures->threadsCommand(arguments);
        return true;
    };
    host.pipeline.attachPictures(pictures);
}

} // namespace qv
