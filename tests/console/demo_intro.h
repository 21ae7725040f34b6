#pragma once
// The demo title opens with its intro movie; tests of its cube hold Start until the intro
// gives way to it. Select held when the demo starts keeps its music off, and with it the
// drive idle, which the tests that don't listen for the music ask for.

#include <gtest/gtest.h>

#include "console/guest_console.h"

namespace qv::test {

// The demo's state record (tests/guest/demo/demo.h): its first word counts the cube's frames.
constexpr uint32_t demoStateRecord = 0x80100000;
constexpr uint16_t demoSelectButton = 1 << 0;
constexpr uint16_t demoStartButton = 1 << 3;

enum class DemoMusic { on, off };

// Holds Start (with Select for no music) until the cube's first frame, then lets go.
inline void skipDemoIntro(GuestConsole& console, DemoMusic music = DemoMusic::off)
{
    console.sys.pad.buttons = demoStartButton | (music == DemoMusic::off ? demoSelectButton : 0);
    for (int i = 0; i < 150 && console.word(demoStateRecord) == 0; ++i)
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
    console.sys.pad.buttons = 0;
    ASSERT_NE(console.word(demoStateRecord), 0u) << "Start skips the intro";
}

} // namespace qv::test
