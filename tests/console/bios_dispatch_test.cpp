#include <string>

#include "bios_fixture.h"

namespace {

using BiosDispatchTest = BiosFixture;

enum class Outcome { served, unserved, halted };

struct CallCase {
    uint32_t vector;
    uint32_t function;
    Outcome outcome;
    const char* haltText;
};

// What each kind of call number comes to, with the exact texts of the halts. ra is
// 0x80012344 and a0 is 3 for every call.
const CallCase callCases[] = {
    {0xA0, 0x06, Outcome::halted, "BIOS exit(3) from 80012344"},
    {0xA0, 0x3A, Outcome::halted, "BIOS exit(3) from 80012344"},
    {0xB0, 0x38, Outcome::halted, "BIOS exit(3) from 80012344"},
    {0xA0, 0x40, Outcome::halted, "BIOS SystemError"},
    {0xA0, 0x44, Outcome::served, nullptr},   // FlushCache
    {0xA0, 0x3C, Outcome::served, nullptr},   // putchar
    {0xA0, 0x3D, Outcome::served, nullptr},   // putchar without a name
    {0xB0, 0x3D, Outcome::unserved, nullptr}, // named putchar, not served
    {0xA0, 0xA0, Outcome::unserved, nullptr}, // WarmBoot
    {0xA0, 0x05, Outcome::unserved, nullptr},
    {0xA0, 0xB0, Outcome::unserved, nullptr}, // past A0's table
    {0xB0, 0x5E, Outcome::unserved, nullptr}, // past B0's table
    {0xC0, 0x04, Outcome::unserved, nullptr},
    {0xC0, 0x1D, Outcome::unserved, nullptr}, // past C0's table
    {0xC0, 0x1C, Outcome::served, nullptr},   // AdjustA0Table
    {0xB0, 0x48, Outcome::served, nullptr},   // no name, no-op
    {0xB0, 0x56, Outcome::served, nullptr},   // GetC0Table
    {0x80, 0x00, Outcome::unserved, nullptr},
    {0xD0, 0x00, Outcome::unserved, nullptr},
    {0xA0, 0x113, Outcome::unserved, nullptr}, // counted as A0:13, served by no table
};

TEST_F(BiosDispatchTest, CallsAreServedCountedOrHaltedOn)
{
    for (const CallCase& c : callCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vector << ":" << c.function);
        qv::System s;
        s.bios.ttyEcho = false;
        uint32_t before[32];
        s.cpu.regs[31] = 0x80012344;
        s.cpu.regs[4] = 3;
        s.cpu.regs[2] = 0x5555;
        std::copy(std::begin(s.cpu.regs), std::end(s.cpu.regs), before);
        const bool served = s.bios.call(s.cpu, c.vector, c.function);
        const uint32_t key = c.vector << 8 | (c.function & 0xFF);
        EXPECT_EQ(s.bios.callCounts[key], 1u);
        EXPECT_EQ(served, c.outcome != Outcome::unserved);
        EXPECT_EQ(s.bios.unservedCalls.count(key), c.outcome == Outcome::unserved ? 1u : 0u);
        EXPECT_EQ(s.cpu.halted, c.outcome == Outcome::halted);
        if (c.outcome == Outcome::halted) {
            EXPECT_EQ(s.cpu.errorText, c.haltText);
            EXPECT_EQ(s.cpu.regs[2], 0x5555u) << "a halt leaves v0 alone";
        }
        if (c.outcome == Outcome::unserved) {
            EXPECT_TRUE(std::equal(std::begin(before), std::end(before), s.cpu.regs));
        }
    }
}

TEST_F(BiosDispatchTest, ExitCodeIsSigned)
{
    sys.cpu.regs[31] = 0x800100A0;
    call(0xA0, 0x06, {0xFFFFFFFF});
    EXPECT_EQ(sys.cpu.errorText, "BIOS exit(-1) from 800100A0");
}

TEST_F(BiosDispatchTest, NamesComeFromTheTables)
{
    EXPECT_STREQ(qv::Bios::callName(0xA0, 0x3F), "printf");
    EXPECT_STREQ(qv::Bios::callName(0xB0, 0x32), "FileOpen");
    EXPECT_STREQ(qv::Bios::callName(0xB0, 0x3D), "putchar");
    EXPECT_STREQ(qv::Bios::callName(0xA0, 0xA0), "WarmBoot");
    EXPECT_STREQ(qv::Bios::callName(0xC0, 0x1C), "AdjustA0Table");
    EXPECT_EQ(qv::Bios::callName(0xA0, 0x3D), nullptr);
    EXPECT_EQ(qv::Bios::callName(0xB0, 0x01), nullptr);
    EXPECT_EQ(qv::Bios::callName(0xA0, 0x05), nullptr);
    EXPECT_EQ(qv::Bios::callName(0xD0, 0x00), nullptr);
    EXPECT_EQ(qv::Bios::callName(0xA0, 0x106), nullptr);
}

TEST_F(BiosDispatchTest, UnhandledCallsAreListedMostFirst)
{
    call(0xA0, 0x05);
    call(0xC0, 0x04);
    call(0xC0, 0x04);
    call(0xB0, 0x3D);
    call(0xC0, 0x04);
    call(0xB0, 0x3D);
    const auto list = sys.bios.unhandledCalls();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].vector, 0xC0u);
    EXPECT_EQ(list[0].function, 0x04u);
    EXPECT_EQ(list[0].count, 3u);
    EXPECT_EQ(list[1].function, 0x3Du);
    EXPECT_EQ(list[2].count, 1u);
}

TEST_F(BiosDispatchTest, SetjmpAndLongjmpKeepTwelveRegisters)
{
    const uint32_t buffer = 0x80100000;
    uint32_t* r = sys.cpu.regs;
    r[31] = 0x80011111;
    r[29] = 0x801FF000;
    r[30] = 0x801FF010;
    for (uint32_t i = 0; i < 8; ++i)
        r[16 + i] = 0x1000 + i;
    r[28] = 0x80090000;
    EXPECT_EQ(result(0xA0, 0x13, {buffer}), 0u);
    EXPECT_EQ(sys.bus.read32(buffer), 0x80011111u);
    EXPECT_EQ(sys.bus.read32(buffer + 12), 0x1000u);
    EXPECT_EQ(sys.bus.read32(buffer + 44), 0x80090000u);

    for (uint32_t n : {16u, 17u, 23u, 28u, 29u, 30u, 31u})
        r[n] = 0;
    EXPECT_EQ(result(0xA0, 0x14, {buffer, 0}), 0u) << "longjmp with 0 gives 0";
    EXPECT_EQ(r[31], 0x80011111u);
    EXPECT_EQ(r[29], 0x801FF000u);
    EXPECT_EQ(r[30], 0x801FF010u);
    EXPECT_EQ(r[23], 0x1007u);
    EXPECT_EQ(r[28], 0x80090000u);
    EXPECT_FALSE(sys.cpu.jumpRequested);
    EXPECT_EQ(result(0xA0, 0x14, {buffer, 7}), 7u);
}

TEST_F(BiosDispatchTest, RandFollowsItsSeed)
{
    EXPECT_EQ(result(0xA0, 0x2F), ((1u * 1103515245u + 12345u) >> 16) & 0x7FFF);
    result(0xA0, 0x30, {5});
    EXPECT_EQ(result(0xA0, 0x2F), ((5u * 1103515245u + 12345u) >> 16) & 0x7FFF);
}

TEST_F(BiosDispatchTest, ExecClearsBssSetsStackAndJumps)
{
    const uint32_t header = 0x80100000;
    const uint32_t words[10] = {0x80020000, 0x80030000, 0, 0, 0, 0, 0x80040000, 16, 0x801F0000, 0x100};
    for (uint32_t i = 0; i < 10; ++i)
        sys.bus.write32(header + 4 * i, words[i]);
    for (uint32_t i = 0; i < 5; ++i)
        sys.bus.write32(0x80040000 + 4 * i, 0xFFFFFFFF);
    uint32_t transferred = 0;
    sys.bios.onTransfer = [&](uint32_t pc) { transferred = pc; };
    ASSERT_TRUE(call(0xA0, 0x43, {header, 11, 22}));
    EXPECT_EQ(sys.bus.read32(0x8004000C), 0u);
    EXPECT_EQ(sys.bus.read32(0x80040010), 0xFFFFFFFFu);
    EXPECT_EQ(sys.cpu.regs[28], 0x80030000u);
    EXPECT_EQ(sys.cpu.regs[29], 0x801F0100u);
    EXPECT_EQ(sys.cpu.regs[30], 0x801F0100u);
    EXPECT_EQ(sys.cpu.regs[4], 11u);
    EXPECT_EQ(sys.cpu.regs[5], 22u);
    EXPECT_EQ(sys.cpu.pc, 0x80020000u);
    EXPECT_EQ(sys.cpu.nextPc, 0x80020004u);
    EXPECT_TRUE(sys.cpu.jumpRequested);
    EXPECT_EQ(transferred, 0x80020000u);
}

TEST_F(BiosDispatchTest, StubCardAnswersWithoutACard)
{
    sys.bios.stubCard = true;
    const uint32_t event = result(0xB0, 0x08, {0xF4000001, 0x100, 0x2000, 0});
    result(0xB0, 0x0C, {event});
    EXPECT_EQ(result(0xA0, 0xAB, {0}), 1u);
    EXPECT_EQ(result(0xB0, 0x0B, {event}), 1u) << "the no-card event was delivered";
    EXPECT_EQ(sys.bios.unmatchedDeliveries[uint64_t(0xF0000011) << 16 | 0x100], 1u);
    EXPECT_EQ(result(0xA0, 0xAD, {0}), 1u);
    EXPECT_EQ(result(0xB0, 0x4A, {0}), 0u);
    for (uint32_t f : {0x42u, 0x43u, 0x4Du, 0x4Eu, 0x4Fu, 0x50u, 0x58u, 0x5Cu, 0x5Du})
        EXPECT_FALSE(call(0xB0, f)) << std::hex << f;
    EXPECT_FALSE(call(0xA0, 0xAF));
}

TEST_F(BiosDispatchTest, GpuCallsSendTheirWords)
{
    // GPU_cwp: three words from RAM.
    for (uint32_t i = 0; i < 3; ++i)
        sys.bus.write32(0x80100000 + 4 * i, 0);
    const uint64_t start = sys.gpu.counts.gp0Words;
    EXPECT_EQ(result(0xA0, 0x4A, {0x80100000, 3}), 0u);
    EXPECT_EQ(sys.gpu.counts.gp0Words - start, 3u);

    // GPU_dw: a 3 x 3 rectangle is three command words and five data words.
    sys.bus.write32(sys.cpu.regs[29] + 16, 0x80100000);
    const uint64_t before = sys.gpu.counts.gp0Words;
    EXPECT_EQ(result(0xA0, 0x46, {0, 0, 3, 3}), 0u);
    EXPECT_EQ(sys.gpu.counts.gp0Words - before, 8u);
    EXPECT_EQ(result(0xA0, 0x4D), sys.gpu.readStatus());
}

TEST_F(BiosDispatchTest, LinkedListStopsAtAPacketThatPointsToItself)
{
    // Two packets of one word each, the second pointing at itself.
    sys.bus.write32(0x80100000, 0x01100010);
    sys.bus.write32(0x80100004, 0);
    sys.bus.write32(0x80100010, 0x01100010);
    sys.bus.write32(0x80100014, 0);
    const uint64_t before = sys.gpu.counts.gp0Words;
    EXPECT_EQ(result(0xA0, 0x4B, {0x80100000}), 0u);
    EXPECT_EQ(sys.gpu.counts.gp0Words - before, 2u);

    // The end mark stops the walk after its packet.
    sys.bus.write32(0x80100020, 0x02FFFFFF);
    const uint64_t second = sys.gpu.counts.gp0Words;
    result(0xA0, 0x4B, {0x80100020});
    EXPECT_EQ(sys.gpu.counts.gp0Words - second, 2u);
}

} // namespace

namespace {

TEST_F(BiosDispatchTest, AResetKernelIsAsASwitchedOnOne)
{
    // Every event handle taken, a card file search begun and the card service started, and
    // a call the BIOS does not serve counted.
    for (uint32_t i = 0; i < 64; ++i)
        result(0xB0, 0x08, {0xF0000001, i, 0x1000, 0});
    ASSERT_EQ(result(0xB0, 0x08, {0xF0000001, 99, 0x1000, 0}), 0xFFFFFFFFu);
    result(0xB0, 0x4A, {0});
    result(0xB0, 0x4B);
    ASSERT_TRUE(sys.bios.cardService().started());
    EXPECT_FALSE(call(0xB0, 0x7F, {}));
    ASSERT_FALSE(sys.bios.unhandledCalls().empty());

    sys.bios.reset();
    EXPECT_TRUE(sys.bios.eventList().empty());
    EXPECT_TRUE(sys.bios.unhandledCalls().empty());
    EXPECT_FALSE(sys.bios.cardService().started());
    EXPECT_EQ(result(0xB0, 0x08, {0xF0000001, 1, 0x1000, 0}), 0xF1000000u) << "the first handle again";
    // The two tty streams are open as at the start: writing to stdout goes to the tty.
    sys.bios.ttyCapture.clear();
    const uint32_t text = 0x80100000;
    for (uint32_t i = 0; i < 3; ++i)
        sys.bus.write8(text + i, uint8_t("ok\n"[i]));
    EXPECT_EQ(result(0xB0, 0x35, {1, text, 3}), 3u);
    EXPECT_EQ(sys.bios.ttyCapture, "ok\n");
}

} // namespace
