#include "render/frame/demo_race.h"

#include "console/demo_intro.h"
#include "test_paths.h"

namespace qv::test {

bool DemoRace::boot(std::string& reason)
{
    console.sys.attachCapture(*capture);
    if (!console.boot(QV_DEMO_DISC, reason))
        return false;
    skipDemoIntro(console);
    return true;
}

bool DemoRace::run(uint16_t buttons)
{
    console.sys.pad.buttons = buttons;
    return console.runFrames(1);
}

FrameInput DemoRace::input(uint64_t frame) const
{
    FrameInput input;
    input.frame = frame;
    input.gpu = &console.sys.gpu;
    input.capture = capture.get();
    // The console's memory, which the title reads its HUD's state from, as the program hands it.
    input.ram = console.sys.bus.ram.data();
    input.scratchpad = console.sys.bus.scratchpad.data();
    return input;
}

} // namespace qv::test
