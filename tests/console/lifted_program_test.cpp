#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "cpu/bus.h"

namespace {

using namespace qv::rec;

void bodyA(CpuContext&) {}
void bodyB(CpuContext&) {}

uint32_t fnvWords(const std::vector<uint32_t>& words)
{
    uint32_t h = 0x811C9DC5;
    for (uint32_t w : words)
        h = (h ^ w) * 0x01000193;
    return h;
}

uint32_t fnvBytes(const std::vector<uint8_t>& bytes)
{
    uint32_t h = 0x811C9DC5;
    for (uint8_t b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

void putWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t w)
{
    std::memcpy(&bytes[at], &w, 4);
}

LiftedProgram makeProgram(const char* name, const char* const* serials, std::size_t serialCount)
{
    LiftedProgram p{};
    p.name = name;
    p.serials = serials;
    p.serialCount = serialCount;
    return p;
}

TEST(LiftedProgramTest, EmptyRegistryHasNothingToSelect)
{
    Runtime runtime;
    EXPECT_EQ(runtime.listPrograms(), "none");
    EXPECT_FALSE(runtime.selectProgram("KVQD-58213"));
    EXPECT_EQ(runtime.currentProgram(), nullptr);
    EXPECT_EQ(runtime.findFunction(0x80010000), nullptr);
    EXPECT_EQ(runtime.overlayMarkerAddress(), 0u);
}

TEST(LiftedProgramTest, SelectionComparesWholeSerials)
{
    static const char* const serialsA[] = {"AAAA-00001"};
    static const char* const serialsB[] = {"BBBB-00001", "BBBB-00002"};
    const LiftedProgram a = makeProgram("SELECT-A", serialsA, 1);
    const LiftedProgram b = makeProgram("SELECT-B", serialsB, 2);
    Runtime runtime;
    runtime.registerProgram(&a);
    runtime.registerProgram(nullptr);
    runtime.registerProgram(&b);
    runtime.registerProgram(&a); // once is enough
    EXPECT_EQ(runtime.listPrograms(), "SELECT-A, SELECT-B");

    EXPECT_FALSE(runtime.selectProgram("nothing"));
    EXPECT_EQ(runtime.findProgram("BBBB-00002"), &b);
    EXPECT_EQ(runtime.currentProgram(), nullptr); // finding selects nothing
    EXPECT_TRUE(runtime.selectProgram("BBBB-00002"));
    EXPECT_EQ(runtime.currentProgram(), &b);
    runtime.selectOverlay(0);
    EXPECT_EQ(runtime.currentOverlay(), -1); // b has no overlays

    EXPECT_FALSE(runtime.selectProgram("BBBB-0000")); // a prefix is not the serial
    EXPECT_EQ(runtime.currentProgram(), nullptr);
    EXPECT_FALSE(runtime.selectProgram(std::string("AAAA-00001\0", 11)));
    EXPECT_TRUE(runtime.selectProgram("AAAA-00001"));
    EXPECT_EQ(runtime.currentProgram(), &a);

    // Another runtime has programs of its own.
    Runtime other;
    EXPECT_EQ(other.findProgram("AAAA-00001"), nullptr);
}

TEST(LiftedProgramTest, BinarySearchFindsEveryEntryAndNothingElse)
{
    std::vector<LiftedEntry> table;
    for (uint32_t address :
         {0x00000010u, 0x7FFFFFF0u, 0x80000000u, 0x80010000u, 0x80010008u, 0x80010010u, 0x9FC00000u, 0xFFFFFFFCu})
        table.push_back({address, bodyA, 0, 0, 0, 0});
    for (std::size_t count = 0; count <= table.size(); ++count) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const LiftedEntry* found = searchLiftedTable(table.data(), count, table[i].address);
            EXPECT_EQ(found, i < count ? &table[i] : nullptr) << count << " " << i;
            EXPECT_EQ(searchLiftedTable(table.data(), count, table[i].address + 4), nullptr);
        }
    }
}

class OverlayTest : public ::testing::Test {
protected:
    static constexpr uint32_t regionStart = 0x80100000;
    static constexpr uint32_t target = 0x80100040;

    void SetUp() override
    {
        for (uint32_t i = 0; i < 8; ++i) {
            codeA.push_back(0x27BD0000 + i);
            codeB.push_back(0x24020000 + i);
        }
        mainTable[0] = {0x80010000, bodyA, 0x27BDFFE8, 0, 0, 0};
        mainTable[1] = {target, bodyA, 0, 1, 0, 0};
        tableA[0] = {target, bodyA, codeA[0], 2, fnvWords(codeA), 8};
        tableB[0] = {target, bodyB, codeB[0], 3, fnvWords(codeB), 8};
        tableB[1] = {target + 0x100, bodyB, 0, 4, 0x811C9DC5, 0}; // N = 0: the hash of no words
        overlays[0] = {tableA, 1, 0, 0, "first"};
        overlays[1] = {tableB, 2, 0x1234, 1, "second"};
        program = makeProgram("OVERLAYS", serials, 1);
        program.entries = mainTable;
        program.entryCount = 2;
        program.overlays = overlays;
        program.overlayCount = 2;
        program.overlayMarkerAddress = regionStart;
        program.overlayRegionStart = regionStart;
        program.overlayRegionEnd = regionStart + 0x1000;
        runtime.registerProgram(&program);
        ASSERT_TRUE(runtime.selectProgram(serials[0]));
    }

    void place(const std::vector<uint32_t>& code, uint32_t at)
    {
        for (std::size_t i = 0; i < code.size(); ++i)
            bus.write32(at + 4 * uint32_t(i), code[i]);
    }

    static inline const char* const serials[] = {"OVLY-00001"};
    LiftedEntry mainTable[2];
    LiftedEntry tableA[1];
    LiftedEntry tableB[2];
    LiftedOverlay overlays[2];
    LiftedProgram program;
    std::vector<uint32_t> codeA, codeB;
    qv::Bus bus;
    Runtime runtime;
};

TEST_F(OverlayTest, TheOverlayRegionUsesOnlyTheCurrentOverlaysTable)
{
    EXPECT_EQ(runtime.currentOverlay(), -1);
    EXPECT_EQ(runtime.findFunction(target), nullptr); // the main table's entry there does not count
    uint32_t word = 0;
    EXPECT_FALSE(runtime.firstWord(target, word));
    EXPECT_EQ(runtime.findFunction(0x80010000), bodyA);
    EXPECT_TRUE(runtime.firstWord(0x80010000, word));
    EXPECT_EQ(word, 0x27BDFFE8u);

    runtime.selectOverlay(1);
    EXPECT_EQ(runtime.findFunction(target), bodyB);
    runtime.selectOverlay(2);
    EXPECT_EQ(runtime.currentOverlay(), -1);
    runtime.selectOverlay(-3);
    EXPECT_EQ(runtime.currentOverlay(), -1);
    EXPECT_EQ(runtime.overlayMarkerAddress(), regionStart);
    EXPECT_EQ(runtime.findOverlayByMarker(0x1234), 1);
    EXPECT_EQ(runtime.findOverlayByMarker(0), -1); // overlay 0 has no marker value
}

TEST_F(OverlayTest, RamIsRecognisedByTheWordWiseHashOfEightWords)
{
    place(codeB, target);
    EXPECT_TRUE(runtime.overlayMatchesRam(bus, 1, target));
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, 0, target));
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, -1, target));
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, 2, target));

    bus.write32(target + 28, codeB[7] ^ 0x100); // the eighth word counts
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, 1, target));

    // A byte-wise hash of the same words would not match.
    place(codeA, target);
    EXPECT_TRUE(runtime.overlayMatchesRam(bus, 0, target));
}

TEST_F(OverlayTest, AnEntryWithNoHashedWordsNeverMatches)
{
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, 1, target + 0x100));
    EXPECT_FALSE(runtime.overlayMatchesRam(bus, 1, target + 0x200)); // no entry there
}

class VerifyTest : public ::testing::Test {
protected:
    bool read(const std::string& path, std::vector<uint8_t>& bytes)
    {
        asked.push_back(path);
        auto it = files.find(path);
        if (it == files.end())
            return false;
        bytes = it->second;
        return true;
    }

    std::string verify(const LiftedProgram& p, uint32_t* compared = nullptr, uint32_t* hashed = nullptr)
    {
        return verifyLiftAgainstDisc(
            p, "KVQD_582.13", [this](const std::string& path, std::vector<uint8_t>& b) { return read(path, b); },
            compared, hashed);
    }

    // A PS-X EXE whose text loads at 0x80010000.
    static std::vector<uint8_t> exe(const std::vector<uint32_t>& text)
    {
        std::vector<uint8_t> bytes(2048 + 4 * text.size(), 0);
        std::memcpy(bytes.data(), "PS-X EXE", 8);
        putWord(bytes, 24, 0x80010000);
        putWord(bytes, 28, uint32_t(4 * text.size()));
        for (std::size_t i = 0; i < text.size(); ++i)
            putWord(bytes, 2048 + 4 * i, text[i]);
        return bytes;
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> asked;
};

TEST_F(VerifyTest, TheSameCodeGivesAnEmptyReport)
{
    const LiftedEntry entries[] = {{0x8000F000, bodyA, 1, 0, 0, 0}, // below the text: not compared
                                   {0x80010000, bodyA, 0x11, 1, 0, 0},
                                   {0x80010008, bodyA, 0x33, 2, 0, 0},
                                   {0x80010010, bodyA, 0x99, 3, 0, 0}}; // at the end address: not compared
    const LiftedExecutable exes[] = {{"IGNORED.EXE", 0x80010000, 0x80010010, 0, 0, 1}};
    LiftedProgram p = makeProgram("V", nullptr, 0);
    p.entries = entries;
    p.entryCount = 4;
    p.executables = exes;
    p.executableCount = 1;
    files["KVQD_582.13"] = exe({0x11, 0x22, 0x33, 0x44});
    uint32_t compared = 7, hashed = 7;
    EXPECT_EQ(verify(p, &compared, &hashed), "");
    EXPECT_EQ(compared, 2u);
    EXPECT_EQ(hashed, 0u);
    EXPECT_EQ(asked, std::vector<std::string>{"KVQD_582.13"}); // the boot path, not the name
}

TEST_F(VerifyTest, ReportsEachWayTheDiscDiffers)
{
    const LiftedEntry entries[] = {{0x80010000, bodyA, 0x11, 0, 0, 0},
                                   {0x80010004, bodyA, 0x2F, 1, 0, 0},
                                   {0x80010008, bodyA, 0x33, 2, 0, 0},
                                   {0x8001000C, bodyA, 0x4F, 3, 0, 0},
                                   {0x80010010, bodyA, 0x55, 4, 0, 0}}; // past the file's text
    std::vector<uint8_t> overlayFile = {1, 2, 3, 4, 5};
    const LiftedExecutable exes[] = {{"MISSING.BIN", 0, 0, 0, 0, 0},
                                     {"OVL.BIN", 0, 0, 6, fnvBytes(overlayFile), 0},
                                     {"MAIN.EXE", 0x80010000, 0x80020000, 0, 0, 0}};
    LiftedProgram p = makeProgram("V", nullptr, 0);
    p.entries = entries;
    p.entryCount = 5;
    p.executables = exes;
    p.executableCount = 3;
    files["OVL.BIN"] = overlayFile;
    files["MAIN.EXE"] = exe({0x11, 0x22, 0x33, 0x44});
    uint32_t compared = 0, hashed = 0;
    const std::string report = verify(p, &compared, &hashed);
    char expectedOverlay[128];
    std::snprintf(expectedOverlay, sizeof expectedOverlay,
                  "OVL.BIN: 5 bytes, FNV-1a %08X, where the lift's is 6 bytes, %08X\n", fnvBytes(overlayFile),
                  fnvBytes(overlayFile));
    EXPECT_EQ(report, std::string("MISSING.BIN: not on the disc\n") + expectedOverlay +
                          "MAIN.EXE: 3 of its 5 lifted functions begin with other code (the first at 80010004, "
                          "00000022 where the lift's is 0000002F)\n");
    EXPECT_EQ(compared, 5u);
    EXPECT_EQ(hashed, 1u);
}

TEST_F(VerifyTest, AFileWithoutHeaderIsComparedFromItsFirstByte)
{
    const LiftedEntry entries[] = {{0x80030000, bodyA, 0x0A0B0C0D, 0, 0, 0}, {0x80030004, bodyA, 0x77, 1, 0, 0}};
    const LiftedExecutable exes[] = {{"OVL.BIN", 0x80030000, 0x80030100, 0, 0, 0}};
    LiftedProgram p = makeProgram("V", nullptr, 0);
    p.entries = entries;
    p.entryCount = 2;
    p.executables = exes;
    p.executableCount = 1;
    files["OVL.BIN"] = {0x0D, 0x0C, 0x0B, 0x0A, 0x77, 0, 0}; // the second word is cut short
    uint32_t compared = 0;
    EXPECT_EQ(verify(p, &compared),
              "OVL.BIN: 1 of its 2 lifted functions begin with other code (the first at 80030004, 00000000 "
              "where the lift's is 00000077)\n");
    EXPECT_EQ(compared, 2u);
}

} // namespace
