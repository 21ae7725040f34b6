#include "app/debug/debug_server.h"

#include "app/debug/debug_machine_fixture.h"
#include "console/memory_card.h"
#include "console/system.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// The lines of a reply with the number after every "cycle " taken out, since those count
// the drive's own timing.
std::string withoutCycles(std::string text)
{
    for (std::size_t at = text.find("cycle "); at != std::string::npos; at = text.find("cycle ", at + 6)) {
        std::size_t end = at + 6;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        text.erase(at + 6, end - at - 6);
    }
    return text;
}

// Gives the drive a command with its parameters, lets it answer and acknowledges it.
void cdCommand(System& machine, uint8_t command, std::vector<uint8_t> parameters = {})
{
    CdRom& cd = machine.cdrom;
    cd.writeRegister(0, 0);
    for (uint8_t p : parameters)
        cd.writeRegister(2, p);
    cd.writeRegister(1, command);
    uint16_t bits = 0;
    for (int i = 0; i < 200; ++i)
        cd.tick(1000, bits);
    cd.writeRegister(0, 1);
    cd.writeRegister(3, 0x1F);
}

TEST(DebugCmdDevicesTest, SpuDmaIrqAndTimersReportTheirCountersAndRegisters)
{
    DebugMachineFixture m;
    System& machine = m.machine;
    machine.spu.writeRegister(0x1AA, 0x8000);
    SpuStats& s = machine.spu.stats;
    s.samples = 88200;
    s.keyOns = 3;
    s.keyOffs = 2;
    s.blocks = 40;
    s.peakLeft = 32767;
    s.peakRight = 1200;
    s.clipped = 5;
    s.dmaWords = 256;
    s.manualWrites = 7;
    s.irqs = 1;
    s.cdPairsIn = 900;
    s.cdStarved = 4;
    s.reverbSamples = 44100;
    s.maxVoices = 6;
    EXPECT_EQ(m.ask("spu"), "SPUCNT 8000  samples 88200 (2.00 s)  key-ons 3 key-offs 2  blocks 40  peak 32767/1200  "
                            "clipped 5\n"
                            "dma words 256  manual writes 7  irqs 1  cd frames in 900 starved 4  reverb samples 44100  "
                            "max voices 6\nok\n");

    Dma& dma = machine.dma;
    dma.channels[Dma::gpu] = {0x80100000, 0x00000010, 0x01000401};
    dma.channels[Dma::orderingTable].chcr = 0x00000002;
    dma.counts.transfers = 4;
    dma.counts.words = 100;
    dma.counts.delayed = 4;
    dma.counts.perChannel[Dma::gpu] = 4;
    dma.counts.flagged[Dma::gpu] = 3;
    dma.counts.notEnabled[Dma::gpu] = 1;
    dma.counts.noInterrupt[Dma::gpu] = 2;
    EXPECT_EQ(m.ask("dma"),
              "DPCR 07654321  DICR 00000000  transfers 4  words 100  deferred completions 4\n"
              "  0 MDECin  base 00000000 bcr 00000000 chcr 00000000  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "  1 MDECout base 00000000 bcr 00000000 chcr 00000000  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "  2 GPU     base 80100000 bcr 00000010 chcr 01000401 ENABLED  transfers 4  irqs 3 (disabled 1, "
              "unsignalled 2)\n"
              "  3 CD      base 00000000 bcr 00000000 chcr 00000000  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "  4 SPU     base 00000000 bcr 00000000 chcr 00000000  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "  5 PIO     base 00000000 bcr 00000000 chcr 00000000  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "  6 OTC     base 00000000 bcr 00000000 chcr 00000002  transfers 0  irqs 0 (disabled 0, unsignalled 0)\n"
              "ok\n");

    machine.interruptStatus = 0x0005;
    machine.interruptMask = 0x0604;
    m.cop0[12] = 0x40000401;
    EXPECT_EQ(m.ask("irq"), "0005 I_STAT: VBLANK CDROM\n0604 I_MASK: CDROM SPU PEN\npending yes\n"
                            "SR 40000401  IEc 1  Im 004\nok\n");
    machine.interruptMask = 0x0400;
    EXPECT_EQ(m.ask("irq"),
              "0005 I_STAT: VBLANK CDROM\n0400 I_MASK: PEN\npending no\nSR 40000401  IEc 1  Im 004\nok\n");

    machine.timers.counters[1] = {0x0012, 0x0100, 0x0131};
    machine.timers.counters[2] = {0xFFFF, 0x0000, 0x0208};
    EXPECT_EQ(m.ask("timers"), "  0 counter 0000 target 0000 mode 0000  source 0 sync off\n"
                               "  1 counter 0012 target 0100 mode 0131  source 1 sync on irq@target irq@overflow\n"
                               "  2 counter FFFF target 0000 mode 0208  source 2 sync off\nok\n");
}

TEST(DebugCmdDevicesTest, TheIrqReportLeavesOutTheStatusRegisterWhenTheHostLendsNone)
{
    DebugMachineFixture m;
    m.f.server.attach(&m.machine, DebugHost{});
    EXPECT_EQ(m.ask("irq"), "0000 I_STAT:\n0000 I_MASK:\npending no\nok\n");
}

TEST(DebugCmdDevicesTest, TheDrivesCountersItsCommandLogAndItsLid)
{
    DebugMachineFixture m;
    System& machine = m.machine;
    EXPECT_EQ(m.ask("cd"), "commands 0  sectors 0  irqs 0  unknown 0 (last 00)  mode 00  lba 4294967295..0\n"
                           "xa sectors 0 frames 0 dropped 0  filtered 0  skipped 0  streamed 0 cycles over 0 ticks\n"
                           "cd audio sectors 0 reports 0  " +
                               machine.cdrom.stateText() +
                               "\n"
                               "data-ready cleared 0: past one sector 0, past two 0, longest 0 cycles\n"
                               "commands:\nok\n");

    machine.frameCounter = 7;
    cdCommand(machine, 0x01);
    machine.frameCounter = 8;
    cdCommand(machine, 0x02, {0x00, 0x02, 0x10});
    cdCommand(machine, 0x19, {0x20});
    EXPECT_NE(m.ask("cd").find("\ncommands: 01:1 02:1 19:1\nok\n"), std::string::npos);
    // Setloc 00:02:10 is sector 10, after the two seconds before the first track.
    const std::string getStat = "frame 7  cycle   01 GetStat                seek 0  next 0\n";
    const std::string setloc = "frame 8  cycle   02 Setloc    00 02 10     seek 10  next 0\n";
    const std::string test = "frame 8  cycle   19 Test      20           seek 10  next 0\n";
    const struct {
        const char* line;
        std::string reply;
    } cases[] = {
        {"cd log", getStat + setloc + test + "3 of 3 logged commands\nok\n"},
        {"cd log 5", getStat + setloc + test + "3 of 3 logged commands\nok\n"},
        {"cd log 1", test + "1 of 3 logged commands\nok\n"},
        {"cd log x", "0 of 3 logged commands\nok\n"},
        {"cd log clear", "cleared\nok\n"},
        {"cd log", "0 of 0 logged commands\nok\n"},
        {"cd eject", "err cd [log [N|clear] | lid ...]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutCycles(m.ask(c.line)), c.reply) << c.line;

    // Command bytes the drive has no name for.
    cdCommand(machine, 0x17);
    cdCommand(machine, 0x40);
    const std::string unnamed = m.ask("cd log");
    EXPECT_NE(unnamed.find("  17 ?17      "), std::string::npos) << unnamed;
    EXPECT_NE(unnamed.find("  40 ?        "), std::string::npos) << unnamed;
}

TEST(DebugCmdDevicesTest, TheLidOpensAndClosesAndAFailedDiscChangeLeavesItOpen)
{
    DebugMachineFixture m;
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"cd lid", "lid closed  shell bit clear  motor on  disc \nok\n"},
        {"cd lid close other.cue", "err cd lid close: the drive's lid is closed: open it first\n"},
        {"cd lid eject", "err cd lid [open | close [IMAGE]]\n"},
        {"cd lid open", "lid open  shell bit set (not yet reported)  motor off  disc \nok\n"},
        {"cd lid", "lid open  shell bit set (not yet reported)  motor off  disc \nok\n"},
        {"cd lid close", "lid closed  shell bit set  motor off  disc \nok\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ask(c.line), c.reply) << c.line;
    EXPECT_EQ(m.ask("cd lid open").rfind("lid open", 0), 0u);
    const std::string failed = m.ask("cd lid close no-such-disc.cue");
    EXPECT_EQ(failed.rfind("err cd lid close: ", 0), 0u) << failed;
    EXPECT_TRUE(m.machine.cdrom.lidOpen());
}

TEST(DebugCmdDevicesTest, TheMdecsCountersAndItsDecodeLog)
{
    DebugMachineFixture m;
    EXPECT_EQ(m.ask("mdec"), "commands 0  words in 0  macroblocks 0  blocks out 0\nok\n");
    // Ten empty decodes three frames apart, their depths going round the four.
    for (uint64_t decode = 1; decode <= 10; ++decode) {
        m.machine.frameCounter = 3 * decode;
        m.machine.mdec.writeCommand(0x20000000 | uint32_t(decode & 3) << 27);
    }
    EXPECT_EQ(m.ask("mdec"), "commands 10  words in 0  macroblocks 0  blocks out 0\nok\n");
    const std::string ninth = "decode 9       frame 27      (+3)  8-bit       0 words     0 mb  cbf29ce484222325\n";
    const std::string tenth = "decode 10      frame 30      (+3)  24-bit      0 words     0 mb  cbf29ce484222325\n";
    const struct {
        const char* line;
        std::string reply;
    } cases[] = {
        {"mdec log 1", tenth + "1 of 10 logged decodes\nok\n"},
        {"mdec log 2", ninth + tenth + "2 of 10 logged decodes\nok\n"},
        {"mdec log x", "0 of 10 logged decodes\nok\n"},
        {"mdec show", "err mdec [log [N|clear]]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ask(c.line), c.reply) << c.line;
    const std::string all = m.ask("mdec log");
    EXPECT_EQ(all.rfind("decode 1       frame 3       (+0)  8-bit  ", 0), 0u) << all;
    EXPECT_NE(all.find("\ndecode 4       frame 12      (+3)  4-bit  "), std::string::npos) << all;
    EXPECT_NE(all.find("\ndecode 7       frame 21      (+3)  15-bit "), std::string::npos) << all;
    EXPECT_EQ(all.substr(all.size() - tenth.size() - 27), tenth + "10 of 10 logged decodes\nok\n");
    EXPECT_EQ(m.ask("mdec log clear"), "cleared\nok\n");
    EXPECT_EQ(m.ask("mdec log"), "0 of 0 logged decodes\nok\n");
}

TEST(DebugCmdDevicesTest, TheBusesOddAccessesAreListedByAddress)
{
    DebugMachineFixture m;
    Bus& bus = m.machine.bus;
    (void)bus.read32(0x1F000000);
    bus.write32(0x1F000004, 1);
    (void)bus.read32(0x1F800002);
    (void)bus.read32(0x1F801400);
    (void)bus.read32(0x1F801400);
    bus.write32(0x1F801404, 0);
    (void)bus.read16(0x1F801070);
    (void)bus.read32(0x1F801044);
    bus.write16(0x1F80104A, 0);
    EXPECT_EQ(m.ask("io"), "unmapped reads 1 writes 1 (last 1F000004)  misaligned 1  sio reads 1 writes 1\n"
                           "  unknown read  1F801400 x2\n"
                           "  unknown write 1F801404 x1\n"
                           "  byte/halfword at word register 1F801070 x1\nok\n");
}

// A card image with two saves: one of a block with a good checksum and its data's "SC"
// header, one of two blocks whose first directory frame's checksum is wrong.
std::vector<uint8_t> cardWithSaves()
{
    std::vector<uint8_t> image = formattedCardImage();
    const auto frame = [&image](uint32_t block, uint8_t state, uint32_t size, uint16_t link, const std::string& name,
                                bool goodSum) {
        uint8_t* f = &image[128 * block];
        std::fill(f, f + 128, 0);
        f[0] = state;
        for (int i = 0; i < 4; ++i)
            f[4 + i] = uint8_t(size >> (8 * i));
        f[8] = uint8_t(link);
        f[9] = uint8_t(link >> 8);
        std::copy(name.begin(), name.end(), f + 10);
        uint8_t sum = 0;
        for (int i = 0; i < 127; ++i)
            sum ^= f[i];
        f[127] = goodSum ? sum : uint8_t(sum ^ 1);
    };
    frame(1, 0x51, 8192, 0xFFFF, "BASLUS-00001QUILL", true);
    frame(2, 0x51, 16384, 2, "BASLUS-00002CARS", false);
    frame(3, 0x53, 0, 0xFFFF, "", true);
    image[8192] = 'S';
    image[8193] = 'C';
    return image;
}

TEST(DebugCmdDevicesTest, CardDirReadsEachCardsOwnDirectory)
{
    DebugMachineFixture m;
    MemoryCard* cards = m.machine.memoryCards;
    cards[0].insertBlank();
    ASSERT_TRUE(cards[1].load(cardWithSaves()));
    cards[1].framesRead = 3;
    cards[1].lastWriteFailure = "the disk is full";
    const std::string flags[2] = {
        [&] {
            char t[8];
            std::snprintf(t, sizeof t, "%02X", unsigned(cards[0].marks));
            return std::string(t);
        }(),
        [&] {
            char t[8];
            std::snprintf(t, sizeof t, "%02X", unsigned(cards[1].marks));
            return std::string(t);
        }(),
    };
    EXPECT_EQ(m.ask("card dir"),
              "port 1: (in memory)  FLAG " + flags[0] +
                  "  frames read 0 written 0\n"
                  "  0 file(s), 0 of 15 blocks in use\n"
                  "port 2: (in memory)  FLAG " +
                  flags[1] +
                  "  frames read 3 written 0  NOT SAVED: the disk is full\n"
                  "  block  1  BASLUS-00001QUILL       8192 bytes  next -  header SC\n"
                  "  block  2  BASLUS-00002CARS       16384 bytes  next 3  BAD CHECKSUM  no SC header\n"
                  "  2 file(s), 3 of 15 blocks in use\nok\n");

    ASSERT_TRUE(cards[1].load(std::vector<uint8_t>(MemoryCard::imageSize, 0)));
    cards[0].eject();
    // The new card has lost nothing: the old card's failure goes with it.
    EXPECT_EQ(m.ask("card dir"), "port 1: empty\nport 2: (in memory)  FLAG " + flags[1] +
                                     "  frames read 3 written 0\n  not formatted\nok\n");
    EXPECT_EQ(m.ask("card list"), "err card [log|dir]\n");
}

TEST(DebugCmdDevicesTest, TheCardReportShowsTheKernelsStateAndTheDriversCounts)
{
    DebugMachineFixture m;
    m.machine.memoryCards[0].insertBlank();
    CardService& service = m.machine.bios.cardService();
    service.counts.requests = 5;
    service.counts.transfersBegun = 4;
    service.counts.requestsEnded = 3;
    service.counts.timeouts = 1;
    service.counts.cardEvents = 3;
    service.counts.jobsEnded = 2;
    service.counts.framesRead = 9;
    service.initCard(1);
    const std::string reply = m.ask("card");
    const std::size_t driver = reply.find("driver ");
    ASSERT_NE(driver, std::string::npos) << reply;
    EXPECT_EQ(reply.substr(driver), "driver stopped  InitCARD pad_enable 1 - not acted on: this HLE has no kernel pad "
                                    "reader\n"
                                    "  requests 5 started 4 completed 3  timeouts 1 new-card 0 errors 0\n"
                                    "events HwCARD 3 SwCARD 2  sectors read 9 written 0\nok\n");
    EXPECT_NE(reply.find("\n  kernel: status "), std::string::npos) << reply;
    EXPECT_NE(reply.find("  async layer: none\nport 2: empty\n  kernel: "), std::string::npos) << reply;
    EXPECT_EQ(m.ask("card log"), service.trace() + "ok\n");
}

} // namespace
} // namespace qv::test
