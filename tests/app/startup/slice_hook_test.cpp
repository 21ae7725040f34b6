#include "app/startup/slice_hook.h"

#include "app/input/host_keys.h"
#include "app/startup/host_objects.h"
#include "app/startup/run_keys.h"
#include "console/cpu_context.h"
#include "console/system.h"
#include "platform/fake_clock.h"
#include "platform/fake_pcm_card.h"
#include "platform/window_fake.h"

#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Counts the frames whose input was read, so a test can tell how far a frame's work went.
class CountingInput : public HostInput {
public:
    void readInput(System&, HostWindow&, uint64_t frame, const PadState& override) override
    {
        frames.push_back(frame);
        debugger = override;
    }
    std::vector<uint64_t> frames;
    PadState debugger;
};

// The held game's pictures, counted; at each the test may press keys, as a player looking
// at the held game would.
class ScriptedHold : public HeldPictures {
public:
    void presentHeld() override
    {
        ++presents;
        if (atPresent)
            atPresent(presents);
    }
    uint64_t heldPresents() const override { return presents; }
    std::function<void(uint64_t)> atPresent;
    uint64_t presents = 0;
};

class SliceHookTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.pipeline.useClockSource(frames);
        auto counting = std::make_unique<CountingInput>();
        input = counting.get();
        host.input = std::move(counting);
        std::string reason;
        ASSERT_TRUE(host.window.create(window, 640, 480, "test", reason)) << reason;
        rec::initCpuContext(ctx);
        ctx.runtime = &host.runtime;
    }

    // One slice after the guest ran that many more cycles.
    void slice(uint64_t cycles)
    {
        ctx.cycles += cycles;
        vblankHook(host, machine, ctx);
        ctx.cyclesAtSlice = ctx.cycles;
    }

    plat::FakeClock clock{1'000'000'000};
    plat::ScopedClock useClock{clock};
    VirtualFrameSource frames{1'000'000'000};
    plat::FakeWindow window;
    HostObjects host;
    System machine;
    rec::CpuContext ctx;
    CountingInput* input = nullptr;
};

TEST_F(SliceHookTest, ASlicePastTwoFrameMarksDoesOneFramesWorkAndTheNextSliceTheOther)
{
    slice(0);
    EXPECT_EQ(machine.frameCounter, 1u);
    slice(2 * 564480 + 10);
    EXPECT_EQ(machine.frameCounter, 2u);
    slice(0);
    EXPECT_EQ(machine.frameCounter, 3u);
    slice(100);
    EXPECT_EQ(machine.frameCounter, 3u);
    EXPECT_EQ(input->frames, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(SliceHookTest, AClosedWindowEndsTheRunRightAfterTheMessagePump)
{
    slice(0);
    plat::WindowMessage close;
    close.kind = plat::WindowMessage::Kind::Close;
    window.messages.push_back(close);
    EXPECT_THROW(slice(564480), Quit);
    // The vertical blank came; the frame's input did not.
    EXPECT_EQ(machine.frameCounter, 2u);
    EXPECT_EQ(input->frames, (std::vector<uint64_t>{1}));
}

TEST_F(SliceHookTest, TheWindowTitleIsFirstSetHalfASecondAfterTheFirstSlice)
{
    slice(0);
    EXPECT_EQ(window.title, "test");
    clock.advance(500'000'000);
    slice(564480);
    EXPECT_EQ(window.title, "test");
    clock.advance(1);
    slice(564480);
    EXPECT_EQ(window.title.rfind("PlayStation - recompiled   frame 3   320x240   ", 0), 0u) << window.title;
}

TEST_F(SliceHookTest, TheSoundTakesTheTimeTheLastFrameWasPaced)
{
    // The fixed way on a card that plays nothing: every frame made stays in the depth, so
    // how far the sound is heard behind the game is the time since the paced frame plus
    // the frames made before this frame's own.
    host.sound.cardFactory = [] { return std::make_unique<plat::FakePcmCard>(); };
    ASSERT_TRUE(host.sound.open({"winmm", "fixed", 50}));
    machine.spu.ringOn = true;
    machine.spu.writeRegister(0x1AA, 0xC000); // the unit on, making frames
    slice(0);
    const double firstTick = double(host.pipeline.framePace().lastTick()) / 1e6;
    clock.advance(1'000'000'000); // the steady clock past the paced ticks
    slice(564480);
    const double secondTick = double(host.pipeline.framePace().lastTick()) / 1e6;
    slice(564480);
    // Taken before the frame's pacing: none before the first, then the frame before's.
    const double now = double(clock.nowNs()) / 1e6;
    const std::vector<double> heard = host.sound.account.heardSamples();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_DOUBLE_EQ(heard[0], now - firstTick);
    EXPECT_DOUBLE_EQ(heard[1], now - secondTick + 735 * 1000.0 / 44100.0);
    EXPECT_LT(firstTick, secondTick);
    host.sound.stop();
}

TEST_F(SliceHookTest, ADebugServerQuitEndsTheRunAfterItsPoll)
{
    host.debug.quitRequested = true;
    EXPECT_THROW(slice(0), Quit);
    EXPECT_TRUE(input->frames.empty());
}

TEST_F(SliceHookTest, TheInputStepIsHandedTheDebuggersPadOverride)
{
    host.debug.heldMask = 0x4000;
    host.debug.timedPresses.push_back({0x0008, 100});
    host.debug.sticks[2] = 0;
    slice(0);
    EXPECT_EQ(input->debugger.buttons, 0x4008);
    EXPECT_EQ(input->debugger.axes[2], 0);
    EXPECT_EQ(input->debugger.axes[0], 0x80);
}

class SliceHookKeysTest : public SliceHookTest {
protected:
    void SetUp() override
    {
        SliceHookTest::SetUp();
        auto scripted = std::make_unique<ScriptedHold>();
        hold = scripted.get();
        host.pictures = std::move(scripted);
        DebugHost keysOnly;
        keysOnly.engine = "rec";
        host.debug.attach(&machine, std::move(keysOnly));
        HostKeyActions actions;
        addRunKeys(actions, host.debug);
        registerHostKeys(host.window, actions);
    }

    void press(plat::Key key)
    {
        plat::WindowMessage down;
        down.kind = plat::WindowMessage::Kind::KeyDown;
        down.key = key;
        window.messages.push_back(down);
    }

    // The frames the game runs, each drawing, with what the frame's work printed.
    std::string frames(int count)
    {
        testing::internal::CaptureStdout();
        try {
            for (int i = 0; i < count; ++i) {
                machine.gpu.frameDraws.assign(1, DrawCmd{}); // published by the frame's vertical blank
                slice(564480);
            }
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }

    ScriptedHold* hold = nullptr;
};

TEST_F(SliceHookKeysTest, PHoldsTheGameUntilPressedAgainShowingTheHeldPictureEvery16Ms)
{
    slice(0);
    press(plat::Key::P);
    const int64_t before = clock.nowNs();
    int64_t heldFor = 0;
    hold->atPresent = [&](uint64_t shown) {
        EXPECT_EQ(machine.frameCounter, 2u);
        if (shown == 5) {
            heldFor = clock.nowNs() - before;
            press(plat::Key::P);
        }
    };
    const std::string printed = frames(1);
    EXPECT_NE(printed.find("engine rec\nframe 2\nstate paused (pause) at frame 2\n"), std::string::npos) << printed;
    EXPECT_EQ(hold->presents, 5u);
    EXPECT_GE(heldFor, 4 * 16'000'000);
    EXPECT_FALSE(host.debug.paused);
    // The held frame's input is read once it goes on, and the next frames run.
    frames(2);
    EXPECT_EQ(input->frames, (std::vector<uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(hold->presents, 5u);
    // The interval across the hold is no frame's: the frame after it is not measured (the
    // samples go by the count at their mark, before the frame's vertical blank).
    std::vector<uint64_t> measured;
    const FramePace& pace = host.pipeline.framePace();
    for (int32_t i = 0; i < pace.count(); ++i)
        measured.push_back(pace.held(i).frame);
    EXPECT_EQ(measured, (std::vector<uint64_t>{1, 3}));
}

TEST_F(SliceHookKeysTest, F3F4AndF5RunOneTenAndSixtyFramesFromTheHoldUnpacedAndHoldAgain)
{
    slice(0);
    press(plat::Key::P);
    std::vector<uint64_t> heldAt;
    const plat::Key steps[] = {plat::Key::F3, plat::Key::F4, plat::Key::F5, plat::Key::P};
    hold->atPresent = [&](uint64_t) {
        if (!heldAt.empty() && heldAt.back() == machine.frameCounter)
            return;
        heldAt.push_back(machine.frameCounter);
        press(steps[heldAt.size() - 1]);
        EXPECT_EQ(host.slice.turbo, heldAt.size() > 1) << "a step's frames run unpaced";
    };
    frames(1 + 1 + 10 + 60);
    EXPECT_EQ(heldAt, (std::vector<uint64_t>{2, 3, 13, 73}));
    EXPECT_EQ(host.debug.pauseReason, "step done");
    EXPECT_FALSE(host.debug.paused);
    EXPECT_FALSE(host.slice.turbo);
}

TEST_F(SliceHookKeysTest, AHeldF12RunsTheFramesUnpacedAndTheTitleSaysSo)
{
    slice(0);
    frames(1);
    EXPECT_FALSE(host.slice.turbo);
    window.keys[turboKey] = true;
    frames(1);
    EXPECT_TRUE(host.slice.turbo);
    clock.advance(500'000'001);
    frames(1);
    EXPECT_NE(window.title.find("   [turbo]"), std::string::npos) << window.title;
    window.keys[turboKey] = false;
    frames(1);
    EXPECT_FALSE(host.slice.turbo);
}

TEST_F(SliceHookKeysTest, F1AndF8SayNoTraceReplayRunsAndTheGameGoesOn)
{
    slice(0);
    press(plat::Key::F1);
    press(plat::Key::F8);
    EXPECT_EQ(frames(1),
              "step back 1 frame: no trace replay is running, so there is no earlier frame to go back to\n"
              "step back 10 frames: no trace replay is running, so there is no earlier frame to go back to\n");
    EXPECT_FALSE(host.debug.paused);
    EXPECT_EQ(hold->presents, 0u);
}

TEST_F(SliceHookKeysTest, AWindowClosedWhileHeldEndsTheRun)
{
    slice(0);
    press(plat::Key::P);
    hold->atPresent = [&](uint64_t) {
        plat::WindowMessage close;
        close.kind = plat::WindowMessage::Kind::Close;
        window.messages.push_back(close);
    };
    EXPECT_THROW(frames(1), Quit);
    EXPECT_EQ(hold->presents, 1u);
    EXPECT_EQ(input->frames, (std::vector<uint64_t>{1}));
}

} // namespace
} // namespace qv::test
