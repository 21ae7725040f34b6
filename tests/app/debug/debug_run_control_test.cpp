#include "app/debug/debug_server.h"

#include <deque>

#include "app/debug/debug_fixture.h"
#include "console/system.h"
#include "console/writer_mark.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A server attached to a machine whose frames the test runs; while the run is held the
// host's idle step sends the client's next scripted line.
class DebugRunControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        client = f.connect();
        machine.cpu.pc = 0;
        attach("interp");
    }

    void attach(const char* engine)
    {
        DebugHost host;
        host.engine = engine;
        host.pc = [this] { return machine.cpu.pc; };
        host.whilePaused = [this] {
            if (!f.server.paused)
                return;
            if (whileHeld.empty()) {
                ADD_FAILURE() << "held with nothing left to send";
                f.server.quitRequested = true;
                return;
            }
            f.net.peerSend(client, whileHeld.front());
            whileHeld.pop_front();
        };
        f.server.attach(&machine, std::move(host));
    }

    // One frame's end: the vertical blank's count, whether it drew, then the server's poll.
    void frame(bool drew = true)
    {
        ++machine.frameCounter;
        machine.gpu.publishedDraws.assign(drew ? 1 : 0, DrawCmd{});
        f.server.poll();
    }

    std::string ask(const std::string& line) { return f.ask(client, line); }
    std::string sent() { return f.net.peerTake(client); }

    DebugFixture f;
    System machine;
    plat::Socket client = plat::noSocket;
    std::deque<std::string> whileHeld;
};

TEST_F(DebugRunControlTest, AStepThenAWaitAnswersOkAtOnceThenTheStatusWhenTheFramesHaveRun)
{
    frame();
    EXPECT_EQ(ask("step 3\n"), "ok\n");
    EXPECT_EQ(ask("wait\n"), "");
    frame();
    frame();
    EXPECT_EQ(sent(), "");
    whileHeld = {"run\n"};
    frame();
    const std::string text = sent();
    EXPECT_EQ(text.rfind("engine interp\nframe 4\nstate paused (step done) at frame 4\npc 00000000 \n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 7), "\nok\nok\n") << text;
    EXPECT_FALSE(f.server.paused);
}

TEST_F(DebugRunControlTest, MemoryOnAHostThatLendsNoAdaptersHasNoDxgiFactory)
{
    const std::string text = ask("memory\n");
    EXPECT_EQ(text.rfind("process: ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(", USER objects 0\nvideo memory: no DXGI factory\nok\n")) << text;
}

TEST_F(DebugRunControlTest, APauseAfterAFrameThatDrewNothingHoldsAfterTheNextFrameThatDraws)
{
    frame(false);
    const std::string running = ask("pause\n");
    EXPECT_NE(running.find("state running\n"), std::string::npos) << running;
    EXPECT_NE(running.find("drawn none yet\n"), std::string::npos) << running;
    whileHeld = {"status\n", "c\n"};
    frame(true);
    const std::string held = sent();
    EXPECT_NE(held.find("state paused (pause) at frame 2\n"), std::string::npos) << held;
    EXPECT_NE(held.find("drawn frame 2 (this one)\n"), std::string::npos) << held;

    // A title that stops drawing is held at the end of the third frame all the same.
    frame(false);
    EXPECT_NE(ask("pause\n").find("state running"), std::string::npos);
    frame(false);
    frame(false);
    EXPECT_FALSE(f.server.paused);
    whileHeld = {"run\n"};
    frame(false);
    EXPECT_EQ(f.server.pauseFrame, 6u);
    EXPECT_EQ(f.server.pauseReason, "pause");
}

TEST_F(DebugRunControlTest, RunToHoldsAtTheFrameAndRefusesOneAlreadyPast)
{
    frame();
    frame();
    EXPECT_EQ(ask("runto 2\n"), "err already past that frame\n");
    EXPECT_EQ(ask("runto\n"), "err runto FRAME\n");
    EXPECT_EQ(ask("runto 4\n"), "ok\n");
    EXPECT_EQ(ask("wait\n"), "");
    frame();
    EXPECT_EQ(sent(), "");
    whileHeld = {"quit\n"};
    frame();
    const std::string text = sent();
    EXPECT_NE(text.find("state paused (reached frame) at frame 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("host exits at its next safe point\nok\n"), std::string::npos) << text;
    EXPECT_TRUE(f.server.quitRequested);
    EXPECT_FALSE(f.server.paused);
}

TEST_F(DebugRunControlTest, CommandsAnswerWithTheirUsageOrRefusal)
{
    const struct {
        const char* engine;
        const char* line;
        const char* reply;
    } cases[] = {
        {"interp", "step 0\n", "err step [N>0]\n"},
        {"interp", "step x\n", "err step [N>0]\n"},
        {"interp", "stepi 0\n", "err stepi [N>0]\n"},
        {"rec", "stepi\n",
         "err stepi needs the interpreter; the recompiled engine has no instruction boundary to stop at\n"},
        {"interp", "wait x\n", "err wait [FRAMES]\n"},
        {"interp", "settle\n", "this host is always ready\nok\n"},
        {"interp", "bp 80010000 zz 80010004\n", "err bad address 'zz'\n"},
        {"interp", "bp list\n", "  80010000  hits 0  in func_80010000+0\nok\n"},
        {"rec", "bp A0010000\n",
         "recompiled engine: fires when an indirect jump lands on the address; direct calls are not visible\nok\n"},
        {"rec", "bp del\n", "err bp del ADDR\n"},
        {"interp", "watch\n", "no watches\nok\n"},
        {"interp", "watch 80100000 0\n", "err watch ADDR [LEN] [log]\n"},
        {"interp", "watch 80100000 4 loud\n", "err watch ADDR [LEN] [log]\n"},
        {"interp", "watch del\n", "err watch del ADDR\n"},
        {"interp", "pad hold\n", "err pad hold NAMES\n"},
        {"interp", "pad hold Cross\n", "err unknown button 'Cross'\n"},
        {"interp", "pad press circle 0\n", "err pad press NAMES [FRAMES>0]\n"},
        {"interp", "pad stick up 1 1\n", "err pad stick left|right X Y\n"},
        {"interp", "pad rumble 1\n",
         "err pad rumble SMALL LARGE [FRAMES]   (0..255; a bench test, no game involved)\n"},
        {"interp", "pad rumble 1 256\n", "err pad rumble SMALL LARGE [FRAMES]   (0..255)\n"},
        {"interp", "shot\n", "err this host has no presentation (headless)\n"},
        {"interp", "unresolved\n", "err the interpreter lifts nothing, so it has no unresolved dispatch targets\n"},
        {"interp", "trace\n", "err this host has no recorder\n"},
    };
    for (const auto& c : cases) {
        attach(c.engine);
        EXPECT_EQ(ask(c.line), c.reply) << c.engine << " " << c.line;
    }
    // The bad word stopped the list: the address before it is set, the one after it not.
    ASSERT_EQ(f.server.breakpoints.size(), 2u);
    EXPECT_EQ(f.server.breakpoints[0].address, 0x80010000u);
    EXPECT_EQ(f.server.breakpoints[1].address, 0xA0010000u);
}

TEST_F(DebugRunControlTest, ABreakpointHoldsWhenAnIndirectJumpLandsOnEitherViewOfItsAddress)
{
    attach("rec");
    EXPECT_NE(ask("bp 80010000\n").find("ok\n"), std::string::npos);
    f.server.onIndirectJump(0x80020000, 0x80001000);
    EXPECT_FALSE(f.server.paused);
    whileHeld = {"status\n", "bp\n", "run\n"};
    f.server.onIndirectJump(0x00010000, 0x80001234);
    const std::string text = sent();
    EXPECT_NE(text.find("state paused (breakpoint 80010000 (indirect jump from 80001234)) at frame 0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  80010000  hits 1  in func_80010000+0\nrecompiled engine: a breakpoint fires only when "
                        "an indirect jump (jr/jalr) lands on it\nok\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(f.server.paused);
    EXPECT_FALSE(f.server.inPauseLoop);
}

TEST_F(DebugRunControlTest, AWatchSeesStoresByTheirFirstByteAndHoldsUnlessItOnlyLogs)
{
    EXPECT_EQ(ask("watch 80100000 2\n"), "ok\n");
    EXPECT_EQ(ask("watch A0100008 1 log\n"), "ok\n");
    machine.cpu.pc = 0x80010040;
    whileHeld = {"status\n", "run\n"};
    machine.bus.write8(0x80300001, 0x5A); // a mirror of RAM: the same byte
    std::string text = sent();
    EXPECT_NE(text.find("state paused (watch 80300001 <- 5A (1 bytes) at pc 80010040) at frame 0\n"), std::string::npos)
        << text;
    machine.bus.write32(0x80100002, 0x12345678); // past the watched two bytes
    machine.bus.write32(0x80100006, 0xAABBCCDD); // begins before the logged byte
    machine.bus.write16(0x00100008, 0xBEEF);     // logged, never held
    EXPECT_FALSE(f.server.paused);
    EXPECT_EQ(ask("watch list\n"), "  80100000 len 2  pause  hits 1\n"
                                   "  A0100008 len 1  log  hits 1\n"
                                   "recent writes (oldest first):\n"
                                   "  f0      [80300001] <- 5A (1)  pc 80010040 in func_80010000+40\n"
                                   "  f0      [00100008] <- BEEF (2)  pc 80010040 in func_80010000+40\n"
                                   "ok\n");

    // The host's own store on the title's behalf is named as such.
    machine.bus.storePc = writerWord(WriterMark::host);
    whileHeld = {"run\n"};
    machine.bus.write16(0x80100000, 0x0102);
    machine.bus.storePc = 0;
    EXPECT_EQ(f.server.pauseReason, "watch 80100000 <- 0102 (2 bytes) by the host: the title's change to its game "
                                    "(TitleModule::changeGame; `changes`)");
    sent();
    EXPECT_EQ(ask("watch clear\n"), "ok\n");
    machine.bus.write8(0x80100000, 1);
    EXPECT_EQ(f.server.writeCount, 3u);
}

TEST_F(DebugRunControlTest, UnderTheInterpreterABreakpointHoldsBeforeItsInstructionAndStepiCountsFromThere)
{
    // A loop that counts in t1: addiu t1,t1,1 / j 80010000 / nop.
    const uint32_t code[] = {0x25290001, 0x08004000, 0x00000000};
    for (uint32_t i = 0; i < 3; ++i)
        machine.bus.write32(0x80010000 + 4 * i, code[i]);
    machine.cpu.reset(0x80010000, 0x801FFF00, 0);
    EXPECT_EQ(ask("bp 80010004\n"), "ok\n");
    EXPECT_TRUE(bool(machine.cpu.instructionHook));
    whileHeld = {"stepi 2\n", "bp clear\n", "run\n"};
    // Held before 80010004 ran; then two instructions (80010004 and its delay slot) ran and
    // it held again before the loop's first, which ran once released.
    for (int i = 0; i < 4; ++i)
        machine.cpu.runInstruction();
    EXPECT_EQ(f.server.pauseReason, "stepi done");
    EXPECT_EQ(f.server.pausePc, 0x80010000u);
    EXPECT_EQ(machine.cpu.regs[9], 2u);
    EXPECT_TRUE(whileHeld.empty());
    f.server.poll();
    EXPECT_FALSE(machine.cpu.instructionHook) << "the hook goes when nothing needs it";
}

TEST_F(DebugRunControlTest, ThePadOverrideHoldsPressesSticksAndMotors)
{
    frame();
    EXPECT_EQ(ask("pad hold cross,start\n"), "debugger holds: start,cross\nok\n");
    EXPECT_EQ(ask("pad press circle\n"), "debugger holds: start,circle,cross\nok\n");
    EXPECT_EQ(ask("pad press cross 2\n"), "debugger holds: start,circle,cross\nok\n");
    EXPECT_EQ(ask("pad release cross\n"), "debugger holds: start,circle,cross\nok\n");
    EXPECT_EQ(ask("pad stick l -2 0.5\n"), "debugger holds left stick at -1.00,+0.50\nok\n");
    EXPECT_EQ(ask("pad rumble 1 255 0\n"), "motors forced: small on  large 255/255  for 0 frames\nok\n");
    EXPECT_EQ(machine.pad.motors[0], 0);
    EXPECT_EQ(ask("pad rumble 0 200 2\n"), "motors forced: small off  large 200/255  for 2 frames\nok\n");

    PadState state = f.server.padOverride();
    EXPECT_EQ(state.buttons, 0x6008);
    EXPECT_EQ(state.axes[2], 0);
    EXPECT_EQ(state.axes[3], 191);
    EXPECT_EQ(state.axes[0], 0x80);
    machine.pad.motors[1] = 0; // the game's own poll wrote its value
    frame();
    EXPECT_EQ(machine.pad.motors[1], 200);
    // The timed press of cross ended at frame 3, so cross is released now.
    frame();
    EXPECT_EQ(f.server.heldButtons(), 0x2008);
    EXPECT_EQ(machine.pad.motors[1], 0);
    EXPECT_EQ(f.server.motorUntil, 0u);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(f.server.heldButtons(), 0x0008);
    EXPECT_NE(ask("status\n").find("  pad start\n"), std::string::npos);
    EXPECT_EQ(ask("pad release all\n"), "ok\n");
    EXPECT_EQ(f.server.padOverride(), PadState{});
}

TEST_F(DebugRunControlTest, WaitingForAClientHoldsTheStartUntilOneSaysRun)
{
    f.server.pause("waiting for a client to say run");
    whileHeld = {"status\n", "bp 80010000\n", "run\n"};
    f.server.beforeRun();
    const std::string text = sent();
    EXPECT_NE(text.find("state paused (waiting for a client to say run) at frame 0\n"), std::string::npos) << text;
    EXPECT_TRUE(whileHeld.empty());
    EXPECT_FALSE(f.server.paused);
    EXPECT_TRUE(bool(machine.cpu.instructionHook)) << "the start installs what the breakpoint needs";
}

TEST_F(DebugRunControlTest, SettleWaitsForTheHostToBeReadyOrItsFrames)
{
    bool ready = false;
    std::vector<bool> settled;
    DebugHost host;
    host.ready = [&ready](std::string* why) {
        *why = "the ground is still being meshed";
        return ready;
    };
    host.settle = [&settled](bool hold) { settled.push_back(hold); };
    f.server.attach(&machine, std::move(host));
    EXPECT_EQ(ask("settle x\n"), "err settle [hold] [MAXFRAMES]\n");
    EXPECT_EQ(ask("settle hold 2\n"), "");
    frame();
    EXPECT_EQ(sent(), "");
    frame();
    EXPECT_EQ(sent(), "err still not ready: the ground is still being meshed\n");
    EXPECT_EQ(ask("settle\n"), "");
    frame();
    EXPECT_EQ(sent(), "");
    ready = true;
    f.server.service();
    EXPECT_EQ(sent(), "ready\nok\n");
    EXPECT_EQ(ask("settle\n"), "ready\nok\n");
    EXPECT_EQ(settled, (std::vector<bool>{true, false, false}));
}

TEST_F(DebugRunControlTest, AClientThatClosesWhileItsWaitIsPendingGetsNoReply)
{
    EXPECT_EQ(ask("wait 2\n"), "");
    f.net.peerClose(client);
    frame();
    frame();
    frame();
    EXPECT_TRUE(f.server.link().clients().empty());
    EXPECT_EQ(sent(), "");
}

// With no port open the server still counts the frames the host's keys step and holds
// where a client's commands would; the host runs the hold itself, so the poll returns.
TEST(DebugRunControlWithoutPortTest, StepsAndPausesHoldAtTheFramesAClientsWouldAndThePollReturns)
{
    DebugServer server(std::make_unique<plat::FakeSockets>());
    System machine;
    DebugHost host;
    host.engine = "rec";
    server.attach(&machine, std::move(host));
    ASSERT_FALSE(server.link().listening());
    const auto frame = [&](bool drew) {
        ++machine.frameCounter;
        machine.gpu.publishedDraws.assign(drew ? 1 : 0, DrawCmd{});
        server.poll();
    };

    server.release(2);
    frame(true);
    EXPECT_FALSE(server.paused);
    frame(true);
    ASSERT_TRUE(server.paused);
    EXPECT_EQ(server.pauseReason, "step done");
    EXPECT_EQ(server.pauseFrame, 2u);

    server.askPause(false); // held already: no change
    EXPECT_EQ(server.holds, 1u);
    server.release(0);
    frame(false);
    server.askPause(false); // the frame drew nothing: held at the end of the next that draws
    EXPECT_FALSE(server.paused);
    frame(false);
    EXPECT_FALSE(server.paused);
    frame(true);
    ASSERT_TRUE(server.paused);
    EXPECT_EQ(server.pauseReason, "pause");
    EXPECT_EQ(server.pauseFrame, 5u);
    EXPECT_EQ(server.holds, 2u);

    server.release(0);
    server.askPause(true);
    EXPECT_EQ(server.pauseFrame, 5u);
    EXPECT_EQ(server.holds, 3u);
    EXPECT_NE(server.status().find("state paused (pause) at frame 5\n"), std::string::npos) << server.status();
}

} // namespace
} // namespace qv::test
