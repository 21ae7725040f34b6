// The debug server over real loopback sockets, driving a small guest machine: a client on
// a thread of its own sends command lines while the test's main thread runs the machine's
// frames and polls the server, as the host's slice hook does.
#include "app/debug/debug_server.h"

#include <atomic>
#include <thread>

#include "app/display/host_window.h"
#include "app/input/input_parts.h"
#include "app/input/pad_bits.h"
#include "app/input/player_input.h"
#include "app/line_client.h"
#include "console/cpu_context.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Counts in t1 and stores it to 80100000: lui t0,8010 / sw t1,0(t0) / addiu t1,t1,1 /
// j 80010004 / nop.
constexpr uint32_t storeLoop[] = {0x3C088010, 0xAD090000, 0x25290001, 0x08004001, 0x00000000};

// A listening server on the first free port from a base.
uint16_t listenSomewhere(DebugServer& server)
{
    std::string reason;
    for (uint16_t port = 47110; port < 47210; ++port)
        if (server.link().listen(port, reason))
            return port;
    ADD_FAILURE() << reason;
    return 0;
}

uint64_t frameOf(const std::string& status)
{
    const std::size_t at = status.find("\nframe ");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7));
}

class GuestMachine {
public:
    GuestMachine()
    {
        for (uint32_t i = 0; i < std::size(storeLoop); ++i)
            machine.bus.write32(0x80010000 + 4 * i, storeLoop[i]);
        machine.cpu.reset(0x80010000, 0x801FFF00, 0);
        rec::initCpuContext(ctx);
        ctx.runtime = &runtime;
        runtime.jumpHook = [this](rec::CpuContext&, uint32_t target, uint32_t source) {
            server.onIndirectJump(target, source);
        };
        setup.machine = &machine;
        setup.scriptedPresses.push_back({padCross, 0, ScriptedPress::never});
        DebugHost host;
        host.engine = "rec";
        host.pc = [this] { return machine.cpu.currentPc; };
        host.whilePaused = [] {};
        server.attach(&machine, std::move(host));
    }

    // A frame: the title's code runs, makes an indirect jump, draws; then the server's poll
    // and the input step, as the slice hook does them.
    void frame()
    {
        for (int i = 0; i < 100; ++i)
            machine.cpu.runInstruction();
        rec::dispatchIndirect(ctx, 0x80010000, 0x80001234);
        ++machine.frameCounter;
        machine.gpu.publishedDraws.assign(1, DrawCmd{});
        server.poll();
        input.readPad(machine.pad, nullptr, server.padOverride(), machine.frameCounter);
        if (machine.pad.buttons == (padCross | padStart))
            sawMerged = true;
    }

    System machine;
    rec::Runtime runtime;
    rec::CpuContext ctx;
    test::InputParts setup;
    PlayerInput input{setup.host()};
    DebugServer server;
    bool sawMerged = false;
};

TEST(DebugLoopbackTest, AClientDrivesASmallGuestMachineOverTheLoopback)
{
    GuestMachine guest;
    const uint16_t port = listenSomewhere(guest.server);
    ASSERT_NE(port, 0);

    std::atomic<bool> done{false};
    std::vector<std::string> replies;
    std::thread debugger([&] {
        LineClient client;
        if (!client.connect(port)) {
            done = true;
            return;
        }
        const auto ask = [&](const std::string& line) {
            replies.push_back(client.ask(line));
            return replies.back();
        };
        ask("help");
        // Two commands in one segment, the first ended CRLF: two replies in order.
        client.send("bp\r\nwatch\n");
        replies.push_back(client.reply());
        replies.push_back(client.reply());
        ask("step 3");
        const std::string stepped = ask("wait");
        ask("runto " + std::to_string(frameOf(stepped) + 5));
        ask("wait");
        ask("bp 80010000");
        ask("run");
        ask("wait");
        ask("bp clear");
        ask("watch 80100000 4");
        ask("run");
        ask("wait");
        ask("watch clear");
        ask("pad hold start");
        ask("step 2");
        ask("wait");
        // A line over the limit ends that client alone.
        LineClient flood;
        if (flood.connect(port)) {
            flood.send(std::string(0x100001, 'x'));
            const std::string answer = flood.reply();
            replies.push_back(answer + (flood.closed ? "(closed)" : "(open)"));
        }
        ask("status");
        ask("quit");
        done = true;
    });
    for (int frames = 0; frames < 1'000'000 && !guest.server.quitRequested && !done; ++frames)
        guest.frame();
    // The quit's reply went out in the last poll; the client may still be reading it.
    while (!done)
        guest.server.pollSockets(20);
    debugger.join();

    ASSERT_EQ(replies.size(), 21u);
    EXPECT_EQ(replies[0].rfind("a word in double quotes keeps its spaces", 0), 0u) << replies[0];
    EXPECT_EQ(replies[1], "no breakpoints\nok\n");
    EXPECT_EQ(replies[2], "no watches\nok\n");
    EXPECT_EQ(replies[3], "ok\n");
    EXPECT_NE(replies[4].find("\nstate paused (step done) at frame "), std::string::npos) << replies[4];
    EXPECT_NE(replies[6].find("\nstate paused (reached frame) at frame " + std::to_string(frameOf(replies[4]) + 5)),
              std::string::npos)
        << replies[6];
    EXPECT_NE(replies[9].find("\nstate paused (breakpoint 80010000 (indirect jump from 80001234)) at frame "),
              std::string::npos)
        << replies[9];
    EXPECT_NE(replies[13].find("\nstate paused (watch 80100000 <- "), std::string::npos) << replies[13];
    EXPECT_NE(replies[13].find(" (4 bytes) at pc 80010004) at frame "), std::string::npos) << replies[13];
    EXPECT_EQ(replies[15], "debugger holds: start\nok\n");
    EXPECT_NE(replies[17].find("\nstate paused (step done)"), std::string::npos) << replies[17];
    EXPECT_EQ(replies[18], "(closed)");
    const std::string& status = replies[19];
    EXPECT_EQ(status.rfind("engine rec\nframe ", 0), 0u) << status;
    EXPECT_NE(status.find("\npc 800100"), std::string::npos) << status;
    EXPECT_NE(status.find(" in func_80010000+"), std::string::npos) << status;
    EXPECT_NE(status.find("  (last flushed run pc)\n"), std::string::npos) << status;
    EXPECT_NE(status.find("\nbreakpoints 0  watches 0  capture off  pad start\ndrawn frame "), std::string::npos)
        << status;
    EXPECT_NE(status.find("\nhost pid "), std::string::npos) << status;
    EXPECT_EQ(replies[20], "host exits at its next safe point\nok\n");
    // The person's cross and the debugger's start reached the pad together.
    EXPECT_TRUE(guest.sawMerged);
    EXPECT_TRUE(guest.server.quitRequested);
}

TEST(DebugLoopbackTest, ANumberWordWithANulByteAndMoreAfterItIsRefused)
{
    GuestMachine guest;
    const uint16_t port = listenSomewhere(guest.server);
    ASSERT_NE(port, 0);
    std::atomic<bool> done{false};
    std::vector<std::string> replies;
    std::thread debugger([&] {
        LineClient client;
        if (client.connect(port)) {
            const std::string word = std::string("80010000\0xyz", 12);
            for (const std::string& line : {std::string("mem 80010000 1"), "mem " + word + " 1", "mem 80010000 " + word,
                                            "w32 " + word + " 0", "bp " + word, "runto " + word})
                replies.push_back(client.ask(line));
        }
        done = true;
    });
    while (!done)
        guest.frame();
    debugger.join();
    ASSERT_EQ(replies.size(), 6u);
    // The word read whole: the first instruction of the store loop.
    EXPECT_EQ(replies[0].rfind("80010000: 3C088010", 0), 0u) << replies[0];
    EXPECT_EQ(replies[1], "err mem ADDR [N]\n");
    EXPECT_EQ(replies[2], "err mem ADDR [N]\n");
    EXPECT_EQ(replies[3], "err w32 ADDR VAL\n");
    EXPECT_EQ(replies[4], "err bad address '" + std::string("80010000\0xyz", 12) + "'\n");
    EXPECT_EQ(replies[5].rfind("err runto FRAME", 0), 0u) << replies[5];
    EXPECT_EQ(guest.machine.bus.read32(0x80010000), storeLoop[0]) << "nothing written";
}

TEST(DebugLoopbackTest, AClientThatDoesNotReadItsReplyDoesNotHoldUpTheFrames)
{
    // 32 MiB of lines, more than the loopback's socket buffers hold at both ends.
    std::string big;
    big.reserve(32 << 20);
    for (int i = 0; i < 32768; ++i)
        big += std::string(1023, 'x') + "\n";
    DebugServer server;
    DebugHost host;
    host.commands.push_back({"big", "a long reply", [&big](const std::string&, std::string* out) {
                                 *out = big;
                                 return true;
                             }});
    server.attach(nullptr, std::move(host));
    const uint16_t port = listenSomewhere(server);
    ASSERT_NE(port, 0);
    LineClient client;
    ASSERT_TRUE(client.connect(port));
    ASSERT_TRUE(client.send("big\n"));
    const auto queued = [&server] {
        return !server.link().clients().empty() &&
               server.link().clients().front().output.size() > server.link().clients().front().outputSent;
    };
    for (int i = 0; i < 1000 && !queued(); ++i)
        server.link().poll(10);
    ASSERT_TRUE(queued());
    // Frame after frame the client reads nothing; it stays, its reply waiting.
    for (int frame = 0; frame < 100; ++frame)
        server.link().poll(0);
    ASSERT_EQ(server.link().clients().size(), 1u);
    EXPECT_NE(server.link().clients().front().socket, plat::noSocket);
    EXPECT_TRUE(queued());

    // Once it reads, the whole reply arrives while the frames go on.
    std::atomic<bool> done{false};
    std::string got;
    std::thread reader([&] {
        got = client.reply();
        done = true;
    });
    while (!done)
        server.link().poll(5);
    reader.join();
    EXPECT_EQ(got.size(), big.size() + 3);
    EXPECT_TRUE(got == big + "ok\n");
    EXPECT_FALSE(queued());
}

TEST(DebugLoopbackTest, APortAnotherProgramHoldsFailsWithTheBindMessage)
{
    DebugServer first;
    const uint16_t port = listenSomewhere(first);
    ASSERT_NE(port, 0);
    DebugServer second;
    std::string reason;
    EXPECT_FALSE(second.link().listen(port, reason));
    EXPECT_EQ(reason, "bind to 127.0.0.1:" + std::to_string(port) + " failed (error 98) - port in use?");
}

} // namespace
} // namespace qv::test
