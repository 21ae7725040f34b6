#pragma once
// The demo title opens with its intro movie, then its title screen; tests of its race hold
// Start through both: Start skips the intro, and once the title has faded in, chooses the
// race. Select held when the demo starts keeps its music off, and with it the
// drive idle, which the tests that don't listen for the music ask for.

#include <gtest/gtest.h>

#include <vector>

#include "console/guest_console.h"

namespace qv::test {

// The demo's state record (tests/guest/demo/demo.h): its first word counts the race's frames.
constexpr uint32_t demoStateRecord = 0x80100000;
constexpr uint16_t demoSelectButton = 1 << 0;
constexpr uint16_t demoStartButton = 1 << 3;

enum class DemoMusic { on, off };

// Holds Start (with Select for no music) until the race's first frame, then lets go.
inline void skipDemoIntro(GuestConsole& console, DemoMusic music = DemoMusic::off)
{
    console.sys.pad.buttons = demoStartButton | (music == DemoMusic::off ? demoSelectButton : 0);
    for (int i = 0; i < 250 && console.word(demoStateRecord) == 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    console.sys.pad.buttons = 0;
    ASSERT_NE(console.word(demoStateRecord), 0u) << "Start skips the intro";
}

// The picture on show, as the window would get it.
inline std::vector<uint32_t> shownPicture(const Gpu& gpu)
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    gpu.displayToXrgb(pixels, width, height);
    return pixels;
}

} // namespace qv::test
