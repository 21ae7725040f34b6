#include "bios_fixture.h"

namespace {

using BiosInterruptsTest = BiosFixture;

constexpr uint32_t hookBuffer = 0x80100000;

// A guest function at an address: v0 = value, then return.
void returnValue(qv::Bus& bus, uint32_t address, uint32_t value)
{
    bus.write32(address, 0x24020000 | (value & 0xFFFF)); // addiu v0, zero, value
    bus.write32(address + 4, 0x03E00008);                // jr ra
    bus.write32(address + 8, 0);
}

// A guest function that adds one to the word at 0x80100100 and returns.
void countCall(qv::Bus& bus, uint32_t address)
{
    const uint32_t words[] = {0x3C088010, 0x8D090100, 0x00000000, 0x25290001, 0xAD090100, 0x03E00008, 0};
    for (uint32_t i = 0; i < 7; ++i)
        bus.write32(address + 4 * i, words[i]);
}

TEST_F(BiosInterruptsTest, ChainsRunHandlersThatTheirVerifiersClaim)
{
    countCall(sys.bus, 0x80020000);
    returnValue(sys.bus, 0x80021000, 0);
    returnValue(sys.bus, 0x80022000, 1);
    // Three entries: declined, claimed, no verifier.
    const uint32_t entries[3][3] = {{0, 0x80020000, 0x80021000}, {0, 0x80020000, 0x80022000}, {0, 0x80020000, 0}};
    for (uint32_t e = 0; e < 3; ++e) {
        const uint32_t at = 0x80101000 + 16 * e;
        for (uint32_t w = 0; w < 3; ++w)
            sys.bus.write32(at + 4 * w, entries[e][w]);
        result(0xC0, 0x02, {e == 0 ? 0u : 2u, at});
    }
    sys.cpu.regs[4] = 0x1234;
    sys.bios.dispatchInterrupt(sys.cpu);
    EXPECT_EQ(sys.bus.read32(0x80100100), 2u);
    EXPECT_EQ(sys.bios.counts.chainEntriesWalked, 3u);
    EXPECT_EQ(sys.bios.counts.verifierDeclines, 1u);
    EXPECT_EQ(sys.bios.counts.verifierClaims, 1u);
    EXPECT_EQ(sys.bios.counts.chainHandlersRun, 2u);
    EXPECT_EQ(sys.cpu.regs[4], 0x1234u) << "the guest calls put the registers back";

    // Taking the claimed entry out of priority 2 leaves the one without a verifier.
    result(0xC0, 0x03, {2, 0x80101010});
    sys.bios.dispatchInterrupt(sys.cpu);
    EXPECT_EQ(sys.bus.read32(0x80100100), 3u);
}

TEST_F(BiosInterruptsTest, GuestCallThatNeverReturnsRunsOutOfBudget)
{
    sys.bus.write32(0x80020000, 0x1000FFFF); // b .
    sys.bus.write32(0x80020004, 0);
    EXPECT_EQ(sys.bios.callGuest(sys.cpu, 0x80020000, 0, 0), 0u);
    EXPECT_EQ(sys.bios.counts.guestCallsOutOfBudget, 1u);
    EXPECT_EQ(sys.bios.callGuest(sys.cpu, 0, 0, 0), 0u);
}

TEST_F(BiosInterruptsTest, InterruptEntryAndReturn)
{
    EXPECT_FALSE(sys.bios.enterInterrupt(sys.cpu)) << "no hook buffer yet";
    const uint32_t words[12] = {0x80030000, 0x801F8000, 0x801F8000, 1, 2, 3, 4, 5, 6, 7, 8, 0x80090000};
    for (uint32_t i = 0; i < 12; ++i)
        sys.bus.write32(hookBuffer + 4 * i, words[i]);
    result(0xB0, 0x19, {hookBuffer});
    sys.cpu.pc = 0x80010100;
    sys.cpu.nextPc = 0x80010104;
    sys.cpu.cop0[qv::cop0::status] = 0x40000401;
    sys.cpu.regs[8] = 0xABCD;
    sys.cpu.regs[29] = 0x801FFE00;
    sys.cpu.hi = 9;
    uint32_t transferred = 0;
    sys.bios.onTransfer = [&](uint32_t pc) { transferred = pc; };

    ASSERT_TRUE(sys.bios.enterInterrupt(sys.cpu));
    EXPECT_EQ(sys.cpu.pc, 0x80030000u);
    EXPECT_EQ(sys.cpu.regs[31], 0x80030000u);
    EXPECT_EQ(sys.cpu.regs[2], 1u);
    EXPECT_EQ(sys.cpu.regs[29], 0x801F8000u);
    EXPECT_EQ(sys.cpu.regs[23], 8u);
    EXPECT_EQ(sys.cpu.regs[28], 0x80090000u);
    EXPECT_EQ(sys.cpu.cop0[qv::cop0::status], 0x40000404u);
    EXPECT_EQ(sys.cpu.cop0[qv::cop0::epc], 0x80010100u);
    EXPECT_EQ(transferred, 0x80030000u);

    EXPECT_FALSE(sys.bios.enterInterrupt(sys.cpu));
    EXPECT_EQ(sys.bios.counts.interruptsBlocked, 1u);

    sys.cpu.regs[8] = 0;
    sys.cpu.jumpRequested = false;
    ASSERT_TRUE(call(0xB0, 0x17));
    EXPECT_TRUE(sys.cpu.jumpRequested);
    EXPECT_EQ(sys.cpu.pc, 0x80010100u);
    EXPECT_EQ(sys.cpu.nextPc, 0x80010104u);
    EXPECT_EQ(sys.cpu.regs[8], 0xABCDu);
    EXPECT_EQ(sys.cpu.regs[29], 0x801FFE00u);
    EXPECT_EQ(sys.cpu.hi, 9u);
    EXPECT_EQ(sys.cpu.cop0[qv::cop0::status], 0x40000401u);
    EXPECT_EQ(sys.bios.counts.exceptionReturns, 1u);
    EXPECT_EQ(sys.bios.lastReturn.pc, 0x80010100u);

    sys.cpu.jumpRequested = false;
    EXPECT_EQ(result(0xB0, 0x17), 0u) << "outside the exception";
    EXPECT_FALSE(sys.cpu.jumpRequested);
    EXPECT_EQ(sys.cpu.pc, 0x80010100u);
}

TEST_F(BiosInterruptsTest, KernelTablesLayOutTheDevices)
{
    sys.bios.initKernelTables();
    for (uint32_t vector : {0x80u, 0xA0u, 0xB0u, 0xC0u}) {
        EXPECT_EQ(sys.bus.read32(vector), 0x03E00008u);
        EXPECT_EQ(sys.bus.read32(vector + 4), 0u);
    }
    EXPECT_EQ(sys.bus.read32(0x150), 0x6EE0u);
    EXPECT_EQ(sys.bus.read32(0x154), 800u);
    const struct {
        uint32_t entry, name, flags, block, description;
        const char* nameText;
        const char* descriptionText;
    } devices[] = {{0x6EE0, 0x7200, 3, 1, 0x7204, "tty", "CONSOLE"},
                   {0x6F30, 0x720C, 0x14, 2048, 0x7214, "cdrom", "CD-ROM"},
                   {0x6F80, 0x721C, 0x14, 128, 0x7220, "bu", "MEMORY CARD"}};
    for (const auto& d : devices) {
        EXPECT_EQ(sys.bus.read32(d.entry), d.name);
        EXPECT_EQ(sys.bus.read32(d.entry + 4), d.flags);
        EXPECT_EQ(sys.bus.read32(d.entry + 8), d.block);
        EXPECT_EQ(sys.bus.read32(d.entry + 12), d.description);
        EXPECT_EQ(string(d.name), d.nameText);
        EXPECT_EQ(string(d.description), d.descriptionText);
    }

    qv::System stub;
    stub.bios.stubCard = true;
    stub.bus.write32(0x150, 0x1234);
    stub.bios.initKernelTables();
    EXPECT_EQ(stub.bus.read32(0xA0), 0x03E00008u);
    EXPECT_EQ(stub.bus.read32(0x150), 0x1234u);
}

} // namespace
