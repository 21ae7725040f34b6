#include "app/debug/debug_server.h"
#include "test_paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/debug/debug_fixture.h"
#include "console/system.h"
#include "console/writer_mark.h"
#include "core/operands.h"
#include "cpu/mips_words.h"
#include "render/capture/scene_capture.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr uint32_t t1 = 9, t2 = 10, t3 = 11, t4 = 12, t9 = 25, ra = 31;

constexpr uint32_t jump(uint32_t op, uint32_t target)
{
    return op << 26 | ((target >> 2) & 0x03FFFFFF);
}
constexpr uint32_t jal(uint32_t target)
{
    return jump(3, target);
}
constexpr uint32_t j(uint32_t target)
{
    return jump(2, target);
}
constexpr uint32_t jr(uint32_t rs)
{
    return mips::r(8, rs, 0, 0);
}
constexpr uint32_t jalr(uint32_t rs)
{
    return mips::r(9, rs, 0, ra);
}
constexpr uint32_t cop2(uint32_t command)
{
    return 0x4A000000 | command;
}
constexpr uint32_t cfc2(uint32_t rt, uint32_t rd)
{
    return 0x48400000 | rt << 16 | rd << 11;
}
constexpr uint32_t swc2(uint32_t rt, uint32_t base, uint32_t offset)
{
    return mips::i(0x3A, base, rt, offset);
}
constexpr uint32_t rtpt = 0x0280030;
constexpr uint32_t ncs = 0x0C8041E;

// A console executable of the words at 0x80010000, entered at its start.
std::vector<uint8_t> executable(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(2048 + words.size() * 4);
    std::memcpy(bytes.data(), "PS-X EXE", 8);
    const uint32_t fields[] = {0x80010000, 0, 0x80010000, uint32_t(words.size() * 4)};
    std::memcpy(bytes.data() + 16, fields, sizeof fields);
    std::memcpy(bytes.data() + 2048, words.data(), words.size() * 4);
    return bytes;
}

// The main program: two calls of a function that stores a word, a projection of three
// vertices whose screen coordinate is stored and taken into a register, FLAG read, one
// lighting command and one command of no function; then a loop.
const std::vector<uint32_t> mainProgram = {
    jal(0x80010040),
    mips::nop,
    jal(0x80010040),
    mips::nop,
    mips::lui(t2, 0x8010),
    cop2(rtpt),
    swc2(14, t2, 4),
    mips::mfc2(t4, 14),
    cfc2(t3, 31),
    cop2(ncs),
    cop2(0),
    j(0x8001002C),
    mips::nop,
    mips::nop,
    jr(ra),
    mips::nop,
    // 0x80010040: the function the main program calls.
    mips::lui(t1, 0x1234),
    mips::ori(t1, t1, 0x5678),
    mips::lui(t2, 0x8010),
    mips::sw(t1, t2, 0),
    jr(ra),
    mips::nop,
    0,
    0,
};

class DebugMachineTest : public testing::Test {
protected:
    void SetUp() override
    {
        client = f.connect();
        machine.bootPath = "GUEST.EXE";
        attach("interp");
    }

    void attach(const char* engine, bool withOperands = false)
    {
        DebugHost host;
        host.engine = engine;
        host.regs = machine.cpu.regs;
        host.hi = &machine.cpu.hi;
        host.lo = &machine.cpu.lo;
        host.cop0 = machine.cpu.cop0;
        host.regTags = machine.cpu.tags;
        host.pc = [this] { return machine.cpu.pc; };
        host.sceneCapture = [this](bool) { return &capture; };
        if (withOperands)
            host.operands = &operands;
        f.server.attach(&machine, std::move(host));
    }

    void boot(const std::vector<uint32_t>& words)
    {
        std::string reason;
        ASSERT_TRUE(machine.loadExe(executable(words), reason)) << reason;
    }

    void poke(uint32_t address, const std::vector<uint32_t>& words)
    {
        std::memcpy(&machine.bus.ram[address & 0x1FFFFF], words.data(), words.size() * 4);
    }

    void runUntil(uint32_t pc)
    {
        for (int n = 0; n < 1000 && machine.cpu.pc != pc; ++n)
            machine.cpu.runInstruction();
        ASSERT_EQ(machine.cpu.pc, pc);
    }

    // The main program run to its loop, with a scene the projection can see.
    void runMain()
    {
        boot(mainProgram);
        poke(0x80010100, {0x80010040});
        machine.attachCapture(capture);
        Gte& gte = machine.cpu.gte;
        gte.writeControl(0, 0x1000);    // RT11
        gte.writeControl(2, 0x1000);    // RT22
        gte.writeControl(4, 0x1000);    // RT33
        gte.writeControl(7, 1000);      // TRZ
        gte.writeControl(24, 0xA00000); // OFX 160
        gte.writeControl(25, 0x780000); // OFY 120
        gte.writeControl(26, 1000);     // H
        gte.writeControl(8, 0x1000);    // L11
        gte.writeControl(16, 0x0800);   // LR1
        gte.writeControl(13, 16);       // RBK
        gte.writeData(0, Gte::packScreenXY(100, 50));
        gte.writeData(2, Gte::packScreenXY(-100, 50));
        gte.writeData(4, Gte::packScreenXY(0x7FFF, 0));
        gte.writeData(5, uint32_t(-990));
        gte.writeData(6, 0x20804080);
        runUntil(0x8001002C);
    }

    std::string ask(const std::string& line) { return f.ask(client, line + "\n"); }

    DebugFixture f;
    System machine;
    SceneCapture capture;
    ProfileOperands operands;
    plat::Socket client = plat::noSocket;
};

TEST_F(DebugMachineTest, EveryMachineCommandFailsWithoutAMachine)
{
    f.server.attach(nullptr, {});
    for (const char* line : {"mem 0", "memt 0", "find32 0", "w8 0 0", "regs", "fn 0", "gte", "exec on", "tty",
                             "operands", "bios", "events"})
        EXPECT_EQ(ask(line), "err no machine attached\n") << line;
}

TEST_F(DebugMachineTest, UsageMessagesOfWordsThatAreMissingOrDoNotParse)
{
    boot(mainProgram);
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"mem", "err mem ADDR [N]\n"},
        {"mem 8001G000", "err mem ADDR [N]\n"},
        {"memb 0 x", "err memb ADDR [N]\n"},
        {"memt 80010000 many", "err memt ADDR [N]\n"},
        {"tag", "err tag ADDR [N]\n"},
        {"w8 80100000", "err w8 ADDR VAL\n"},
        {"w32 80100000 zz", "err w32 ADDR VAL\n"},
        {"find32", "err find32 VAL [FROM TO]\n"},
        {"find32 0 80100000 q", "err find32 VAL [FROM TO]\n"},
        {"find32 0 80000 80100000", "err find32 searches at most 8 MB at once\n"},
        {"reg", "err reg NAME\n"},
        {"reg r32", "err unknown register\n"},
        {"setreg zero 1", "err unknown or read-only register\n"},
        {"setreg sp", "err setreg NAME VAL\n"},
        {"stack -1", "err stack [N]\n"},
        {"fn", "err fn ADDR\n"},
        {"tty lots", "err tty [N] | on | off | clear\n"},
        {"words 80010000 0", "ok\n"},
        {"exec targets", "exec: no indirect jumps recorded (exec on)\nok\n"},
        {"exec", "exec: nothing recorded (exec on)\nok\n"},
        {"operands", "err no operand table: the title profile names no `operand` sites (core/operands)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.line), c.reply) << c.line;
}

TEST_F(DebugMachineTest, MemoryCommandsReadStoreAndSearchAsGoldenTexts)
{
    runMain();
    EXPECT_EQ(ask("words 80100000 2"), "12345678\n007803FF\nok\n");
    EXPECT_EQ(ask("mem 80010040 5"), "80010040: 3C091234 35295678 3C0A8010 AD490000  |4..<xV)5...<..I.|\n"
                                     "80010050: 03E00008                             |....|\nok\n");
    EXPECT_EQ(ask("memb 80010100 20"), "80010100: 40 00 01 80 00 00 00 00 00 00 00 00 00 00 00 00  |@...............|\n"
                                       "80010110: 00 00 00 00                                      |....|\nok\n");
    const std::string fullRows = ask("memb 80000000 100000");
    EXPECT_EQ(std::count(fullRows.begin(), fullRows.end(), '\n'), 4097);
    const std::string fourRows = ask("mem 80010000");
    EXPECT_EQ(std::count(fourRows.begin(), fourRows.end(), '\n'), 5);
    EXPECT_EQ(fourRows.substr(0, 66), "80010000: 0C004010 00000000 0C004010 00000000  |.@.......@......|\n");
    EXPECT_EQ(ask("w16 80100010 12345"), "ok\n");
    EXPECT_EQ(ask("w8 80100012 1FF"), "ok\n");
    EXPECT_EQ(ask("words 80100010 1"), "00FF2345\nok\n");
    EXPECT_EQ(ask("find32 12345678"), "  80100000\nok\n");
    EXPECT_EQ(ask("find32 0 80100020 80100030"), "  80100020\n  80100024\n  80100028\n  8010002C\nok\n");
    EXPECT_EQ(ask("find32 0 80100022 80100026"), "  80100020\n  80100024\nok\n");
    EXPECT_EQ(ask("find32 0 80100030 80100020"), "  not found\nok\n");
    const std::string many = ask("find32 0 80100100 80100400");
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 66);
    EXPECT_EQ(many.substr(many.size() - 24), "  ... more not shown\nok\n");
}

TEST_F(DebugMachineTest, TagsAndWritersOfWordsWithTheirOrigins)
{
    runMain();
    // A tag no kept frame holds, and a word the CD-ROM's data filled.
    capture.tagMap[std::size_t(storeMapIndex(0x80100008))] = 0x3FFFFFF0;
    capture.writerMap[std::size_t(storeMapIndex(0x8010000C))] = writerWord(WriterMark::cdrom);
    const std::string text = ask("memt 80100000 4");
    EXPECT_EQ(text, "80100000: 12345678  untagged  writer 8001004C in func_80010040+C\n"
                    "80100004: 007803FF  tag 3 -> 0:2 sxy 1023,120  writer 80010018 in func_80010000+18\n"
                    "80100008: 00000000  tag 1073741808 (stale)\n"
                    "8010000C: 00000000  untagged  writer FFFFFFF3 (CD-ROM data, by DMA or FileRead)\n"
                    "ok\n");
    EXPECT_EQ(ask("memt BFC00000 1"), "BFC00000: 00000000  untagged\nok\n");
    // The bus clears the tag of a word it stores; a word set under its tag differs.
    std::memcpy(&machine.bus.ram[0x100004], "\x01\x00\x00\x00", 4);
    EXPECT_EQ(
        ask("memt 80100004 1"),
        "80100004: 00000001  tag 3 -> 0:2 sxy 1023,120 (word differs)  writer 80010018 in func_80010000+18\nok\n");
    machine.detachCapture();
    EXPECT_EQ(ask("tag 80100000 1"), "(capture is off: tags and writers are not being recorded; `scene on`)\n"
                                     "80100000: 12345678  untagged  writer 8001004C in func_80010040+C\nok\n");
}

TEST_F(DebugMachineTest, RegistersFunctionsCallersAndTheStack)
{
    runMain();
    EXPECT_EQ(ask("regs tags"), "pc 8001002C in func_80010000+2C\n"
                                "hi 00000000  lo 00000000\n"
                                "SR 10900000  CAUSE 00000000  EPC 00000000  BADVADDR 00000000\n"
                                "zero 00000000    at 00000000    v0 00000000    v1 00000000\n"
                                "  a0 00000000    a1 00000000    a2 00000000    a3 00000000\n"
                                "  t0 00000000    t1 12345678    t2 80100000    t3 80034000\n"
                                "  t4 007803FF    t5 00000000    t6 00000000    t7 00000000\n"
                                "  s0 00000000    s1 00000000    s2 00000000    s3 00000000\n"
                                "  s4 00000000    s5 00000000    s6 00000000    s7 00000000\n"
                                "  t8 00000000    t9 00000000    k0 00000000    k1 00000000\n"
                                "  gp 00000000    sp 801FFF00    fp 801FFF00    ra 80010010\n"
                                "tags: t4=3(0:2)\n"
                                "ok\n");
    EXPECT_EQ(ask("reg $r31"), "ra 80010010\nok\n");
    EXPECT_EQ(ask("reg t4"), "t4 007803FF  (tagged)\nok\n");
    EXPECT_EQ(ask("setreg t4 5"), "ok\n");
    EXPECT_EQ(ask("reg t4"), "t4 00000005\nok\n");
    EXPECT_EQ(ask("regs tags").substr(ask("regs tags").find("tags:")), "tags: none\nok\n");
    EXPECT_EQ(ask("fn 80010048"), "80010048 in func_80010040+8\n"
                                  "  <- jal from 80010000 (in func_80010000)\n"
                                  "  <- jal from 80010008 (in func_80010000)\n"
                                  "  <- data word at 80010100\n"
                                  "ok\n");
    EXPECT_EQ(ask("fn 80010004"), "80010004 in func_80010000+4\n  no direct callers in RAM\nok\n");
    // Fifty calls of one function show forty and say there are more.
    std::vector<uint32_t> calls(50, jal(0x80010040));
    poke(0x80100000, calls);
    const std::string many = ask("fn 80010040");
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 43);
    EXPECT_EQ(many.substr(many.size() - 32), "  ... more callers not shown\nok\n");
    poke(0x801FFF00, {1, 2, 3, 4, 5});
    EXPECT_EQ(ask("stack 5"), "801FFF00: 00000001 00000002 00000003 00000004\n801FFF10: 00000005\nok\n");
    const std::string deep = ask("stack 2000");
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '\n'), 257);
}

TEST_F(DebugMachineTest, TheRegisterCommandsNeedARegisterFileAndTagsAreExplainedUnderTheLiftedEngine)
{
    boot(mainProgram);
    DebugHost bare;
    f.server.attach(&machine, std::move(bare));
    for (const char* line : {"regs", "reg ra", "setreg ra 1"})
        EXPECT_EQ(ask(line), "err host exposes no register file\n") << line;
    EXPECT_EQ(ask("stack 1"), "00000000: 00000000\nok\n");
    attach("rec");
    const std::string text = ask("regs tags");
    EXPECT_EQ(text.substr(text.find("tags:")),
              "tags: none\n(rec: a tag is meaningful only right after the run that set it)\nok\n");
}

TEST_F(DebugMachineTest, GteRegistersCountsLightsAndFlagReads)
{
    EXPECT_EQ(ask("gte flags on"), "gte flags: counting FLAG reads\nok\n");
    runMain();
    EXPECT_EQ(ask("gte foo"), ask("gte"));
    EXPECT_EQ(ask("gte"), "V0     100     50      0\n"
                          "V1    -100     50      0\n"
                          "V2   32767      0   -990\n"
                          "RGBC 80 40 80 20   OTZ 0   IR0 0 IR1 66 IR2 0 IR3 0\n"
                          "SXY0 260,170  SXY1 60,170  SXY2 1023,120   SZ 0 1000 1000 10\n"
                          "RGB0 000000 RGB1 000000 RGB2 040000   MAC 0 66 0 0   LZCS 0 LZCR 32\n"
                          "RT0   4096      0      0   LLM0   4096      0      0   LCM0   2048      0      0\n"
                          "RT1      0   4096      0   LLM1      0      0      0   LCM1      0      0      0\n"
                          "RT2      0      0   4096   LLM2      0      0      0   LCM2      0      0      0\n"
                          "TR 0 0 1000   BK 16 0 0   FC 0 0 0\n"
                          "OFX 10485760 (160.000)  OFY 7864320 (120.000)  H 1000  DQA 0  DQB 0  ZSF3 0  ZSF4 0  "
                          "FLAG 00000000  sf 0\n"
                          "SXY tag FIFO 1 2 3  -> 0:0 0:1 0:2   next id 4\n"
                          "ok\n");
    EXPECT_EQ(ask("gte ops"), "  NCS    1E  1\n"
                              "  RTPT   30  1\n"
                              "  (none) 00  1\n"
                              "3 COP2 commands since the last clear (2 with a defined function)\n"
                              "ok\n");
    EXPECT_EQ(ask("gte ops clear"), "  NCS    1E  1\n"
                                    "  RTPT   30  1\n"
                                    "  (none) 00  1\n"
                                    "3 COP2 commands since the last clear (2 with a defined function)\n"
                                    "cleared\n"
                                    "ok\n");
    EXPECT_EQ(ask("gte ops"), "0 COP2 commands since the last clear (0 with a defined function)\nok\n");
    EXPECT_EQ(ask("gte lights"),
              "  L   4096      0      0 (|L| 1.0000)  colour  2048     0     0  ambient    16     0     0"
              "  material 804080  x1\n"
              "ok\n");
    EXPECT_EQ(ask("gte lights clear"),
              "  L   4096      0      0 (|L| 1.0000)  colour  2048     0     0  ambient    16     0  "
              "   0  material 804080  x1\ncleared\nok\n");
    EXPECT_EQ(ask("gte lights"), "no normal-colour op has run since the last clear\nok\n");
    EXPECT_EQ(ask("gte flags off"), "gte flags: stopped\nok\n");
    EXPECT_EQ(ask("gte flags"), "gte flags: stopped; 1 command sites\n"
                                "  80010014  1 reads, 1 with the error bit\n"
                                "           1  80034000 DIV MAC0+ SX2\n"
                                "ok\n");
    EXPECT_EQ(ask("gte flags clear"), "gte flags: counting FLAG reads\nok\n");
    EXPECT_EQ(ask("gte flags"), "gte flags: counting; 0 command sites\nok\n");
}

// Two overlays loaded in turn at 0x80020000: each jumps through t9 to a label of its own.
const std::vector<uint32_t> overlayA = {
    mips::lui(t9, 0x8002), mips::ori(t9, t9, 0x10), jr(t9), mips::nop, jr(ra), mips::nop, jr(ra), mips::nop,
};
const std::vector<uint32_t> overlayB = {
    mips::lui(t9, 0x8002),
    mips::ori(t9, t9, 0x18),
    jr(t9),
    mips::nop,
    mips::addiu(2, 0, 2),
    mips::nop,
    jr(ra),
    mips::nop,
};
// The boot executable calls the overlay through t9, then directly.
const std::vector<uint32_t> overlayCaller = {
    mips::lui(t9, 0x8002), jalr(t9), mips::nop, jal(0x80020000), mips::nop, j(0x80010014), mips::nop, 0,
};

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWords(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> wordBytes(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST_F(DebugMachineTest, ExecRecordsTwoOverlaysAndItsTargetsFileLiftsWithEveryJumpResolved)
{
    const std::filesystem::path folder = "debug_machine_exec";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    boot(overlayCaller);
    machine.frameCounter = 1;
    poke(0x80020000, overlayA);
    EXPECT_EQ(ask("exec on"), "exec: recording instructions run outside 80010000-80010020 (GUEST.EXE), from frame 1\n"
                              "ok\n");
    runUntil(0x80010014);
    machine.frameCounter = 3;
    poke(0x80020000, overlayB);
    machine.cpu.reset(0x80010000, 0x801FFF00, 0);
    runUntil(0x80010014);
    // The kernel's own entry into guest code is recorded too.
    machine.bios.onTransfer(0x80020000);
    EXPECT_EQ(ask("exec"), "exec: 1 ranges outside the boot executable 80010000-80010020 (GUEST.EXE), recording\n"
                           "  80020000-80020020       8 words run  frames 1-3  other code at 1 of them, up to 2 "
                           "versions; others first ran at frames 3\n"
                           "ok\n");
    EXPECT_EQ(ask("exec 0").substr(0, 10), "exec: 1 ra");
    EXPECT_EQ(ask("exec targets"), "err exec targets PATH\n");
    EXPECT_EQ(ask("exec targets /tmp/t.txt"),
              "err refused to write '/tmp/t.txt': a client of the debug port names a file by a plain name or a "
              "relative path inside the program's folder, with no '..'\n");
    EXPECT_EQ(ask("exec targets debug_machine_exec/targets.txt"),
              "exec: wrote 3 indirect jump targets to debug_machine_exec/targets.txt\nok\n");
    EXPECT_EQ(readText(folder / "targets.txt"),
              "# Indirect jump targets the interpreter saw (the debugger's `exec targets`, GUEST.EXE),\n"
              "# the targets of direct calls from the boot executable into code it did not bring,\n"
              "# and the kernel's own entries into guest code (Bios::onGuestEntry): the address,\n"
              "# and the instruction there when control arrived. tools/gen seeds each into\n"
              "# every image holding that instruction at that address; one with jr=SITE is where\n"
              "# the `jr` at SITE went, a label of that site's function (tools/recomp JR_TARGETS).\n"
              "80020000 word=3C198002   # x5\n"
              "80020010 word=03E00008 jr=80020008   # x2\n"
              "80020018 word=03E00008 jr=80020008   # x2\n");
    EXPECT_EQ(ask("exec off"), "exec: off (the record is kept)\nok\n");
    EXPECT_EQ(ask("exec"), "exec: 1 ranges outside the boot executable 80010000-80010020 (GUEST.EXE)\n"
                           "  80020000-80020020       8 words run  frames 1-3  other code at 1 of them, up to 2 "
                           "versions; others first ran at frames 3\n"
                           "ok\n");

    // The lifter takes the file: both overlays get a function at the entry, and the jumps
    // through t9 land on labels of their own function instead of the dispatcher.
    writeWords(folder / "main.exe", executable(overlayCaller));
    writeWords(folder / "a.bin", wordBytes(overlayA));
    writeWords(folder / "b.bin", wordBytes(overlayB));
    const std::string lift = (folder / "lift").string();
    const std::string command = std::string(QV_TOOLS_DIR) + "/qv_gen --name exec_lift --exe " +
                                (folder / "main.exe").string() + " --out " + lift +
                                " --overlay a=" + (folder / "a.bin").string() +
                                "@80020000 --overlay b=" + (folder / "b.bin").string() + "@80020000 --indirect " +
                                (folder / "targets.txt").string() + " > " + (folder / "gen.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(folder / "gen.txt");
    EXPECT_EQ(readText(folder / "gen.txt").find("in no code"), std::string::npos) << readText(folder / "gen.txt");
    std::string code;
    for (const auto& entry : std::filesystem::directory_iterator(lift))
        if (entry.path().extension() == ".cpp")
            code += readText(entry.path());
    std::size_t entries = 0;
    for (std::size_t at = code.find("{0x80020000u, "); at != std::string::npos;
         at = code.find("{0x80020000u, ", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u);
    EXPECT_NE(code.find("case 0x80020010u:"), std::string::npos);
    EXPECT_NE(code.find("case 0x80020018u:"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST_F(DebugMachineTest, ExecRangesJoinWordsUpToTheGapAndKeepFourVersions)
{
    boot(overlayCaller);
    EXPECT_EQ(ask("exec on").substr(0, 5), "exec:");
    CPU& cpu = machine.cpu;
    const auto ran = [&](uint32_t pc, uint32_t word, uint64_t frame) {
        machine.frameCounter = frame;
        cpu.pc = pc;
        f.server.recordExec(cpu, word);
    };
    // Five images at one word: the fifth is no version, but its frame is the last run.
    for (uint32_t n = 0; n < 5; ++n)
        ran(0x80030000, mips::addiu(2, 0, n), 10 + n);
    // A word with one unrun word before it, and one 4096 bytes on.
    ran(0x8003000C, mips::nop, 20);
    ran(0x8003100C, mips::nop, 21);
    // A return adds no target; a jump through t9 in RAM does, one out of RAM does not.
    cpu.regs[t9] = 0x80030008;
    cpu.regs[ra] = 0x80030000;
    ran(0x80030004, jr(ra), 22);
    ran(0x80030004, jr(t9), 22);
    cpu.regs[t9] = 0xBFC00000;
    ran(0x80030004, jr(t9), 22);
    EXPECT_EQ(ask("exec 0"),
              "exec: 3 ranges outside the boot executable 80010000-80010020 (GUEST.EXE), recording\n"
              "  80030000-80030008       2 words run  frames 10-22  other code at 2 of them, up to 4 versions; "
              "others first ran at frames 11 12 13 22\n"
              "  8003000C-80030010       1 words run  frames 20-20  one version\n"
              "  8003100C-80031010       1 words run  frames 21-21  one version\n"
              "ok\n");
    EXPECT_EQ(ask("exec 4096").rfind("exec: 1 ranges outside", 0), 0u);
    EXPECT_EQ(f.server.execTargets.size(), 1u);
    EXPECT_EQ(f.server.execTargets.begin()->first.site, 0x80030004u);
    EXPECT_EQ(ask("exec clear"), "exec: cleared\nok\n");
    EXPECT_EQ(ask("exec"), "exec: 0 ranges outside the boot executable 80010000-80010020 (GUEST.EXE), recording\n"
                           "ok\n");
}

TEST_F(DebugMachineTest, ExecIsTheInterpretersOnly)
{
    boot(overlayCaller);
    attach("rec");
    EXPECT_EQ(ask("exec on"), "err exec: the interpreter only - the recompiled engine runs only what was lifted\n");
    EXPECT_FALSE(f.server.execRecording);
    EXPECT_FALSE(machine.cpu.instructionHook);
}

TEST_F(DebugMachineTest, OperandsFactorSetResetAndAuto)
{
    std::string reason;
    for (const std::vector<std::string>& words : {std::vector<std::string>{"param", "width", "320", "wide"},
                                                  {"param", "edge", "100", "wide", "ceil"},
                                                  {"param", "depth", "100", "narrow"},
                                                  {"param", "mirror", "0", "switch"}})
        ASSERT_TRUE(operands.readParam(words, reason)) << reason;
    boot(mainProgram);
    attach("interp", true);
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"operands factor 0", "err operands factor F   (F > 0; 1 is the console's 4:3)\n"},
        {"operands factor", "err operands [factor F | set NAME VALUE | reset | auto]\n"},
        {"operands set width 12x", "err operands set NAME VALUE\n"},
        {"operands set height 1", "err no param named height\n"},
        {"operands factor 1.334",
         "factor 1.3340, held by the debugger (`operands auto` gives it back to the host); 4 params, 0 sites\n"
         "  param width          console    320  now    427  wide\n"
         "  param edge           console    100  now    134  wide\n"
         "  param depth          console    100  now     75  narrow\n"
         "  param mirror         console      0  now      0  switch\n"
         "(the counts are the interpreter's; the recompiled engine applies the same values without counting)\n"
         "ok\n"},
        {"operands set mirror -0x1", nullptr},
        {"operands auto",
         "factor 1.3340, set by the host; 4 params, 0 sites\n"
         "  param width          console    320  now    427  wide\n"
         "  param edge           console    100  now    134  wide\n"
         "  param depth          console    100  now     75  narrow\n"
         "  param mirror         console      0  now     -1  switch\n"
         "(the counts are the interpreter's; the recompiled engine applies the same values without counting)\n"
         "ok\n"},
        {"operands reset",
         "factor 1.0000 (every value the console's), held by the debugger (`operands auto` gives it back to the "
         "host); 4 params, 0 sites\n"
         "  param width          console    320  now    320  wide\n"
         "  param edge           console    100  now    100  wide\n"
         "  param depth          console    100  now    100  narrow\n"
         "  param mirror         console      0  now      0  switch\n"
         "(the counts are the interpreter's; the recompiled engine applies the same values without counting)\n"
         "ok\n"},
    };
    for (const auto& c : cases) {
        const std::string reply = ask(c.line);
        if (c.reply) {
            EXPECT_EQ(reply, c.reply) << c.line;
        }
    }
}

TEST_F(DebugMachineTest, TheGamesPrintfAndTheKernelsReports)
{
    boot(mainProgram);
    machine.bios.ttyEcho = false;
    machine.bios.ttyCapture = "one\n\nthree\nfour";
    EXPECT_EQ(ask("tty 3"), "(capture is off: `tty on` to collect the game's printf)\n\nthree\nfour\nok\n");
    EXPECT_EQ(ask("tty on"), "ok\n");
    EXPECT_EQ(ask("tty 9"), "one\n\nthree\nfour\nok\n");
    EXPECT_EQ(ask("tty clear"), "ok\n");
    EXPECT_EQ(ask("tty"), "ok\n");
    machine.bios.deliverEvent(0xF0000010, 0x20);
    ++machine.bios.callCounts[0xA03C];
    ++machine.bios.callCounts[0xB0FF];
    ++machine.bios.callCounts[0xB0FF];
    ++machine.bios.unservedCalls[0xB0FF];
    ++machine.bios.unservedCalls[0xB0FF];
    EXPECT_EQ(ask("bios"), "custom handler no  in exception no  entered 0 returned 0 blocked 0\n"
                           "chain calls 0 handlers 0  verifiers claimed 0 declined 0\n"
                           "  B0(FF) ?                        x2\n"
                           "  A0(3C) putchar                  x1\n"
                           "  UNHANDLED B0(FF) x2\n"
                           "ok\n");
    EXPECT_EQ(ask("events"), "  class F0000010 spec 0020 matched NOTHING x1\nok\n");
}

} // namespace
} // namespace qv::test
