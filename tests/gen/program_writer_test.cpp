#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cpu/mips_words.h"
#include "function_finder.h"
#include "program_writer.h"

namespace {

using namespace qv::gen;

constexpr uint32_t base = 0x80010000;
constexpr uint32_t overlayBase = 0x80100000;
constexpr uint32_t v0 = 2, t1 = 9, t2 = 10, ra = 31;

uint32_t jal(uint32_t target)
{
    return 3u << 26 | ((target >> 2) & 0x03FFFFFF);
}
uint32_t jr(uint32_t rs)
{
    return mips::r(8, rs, 0, 0);
}

class ProgramWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("qv_program_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);

        // Main: start calls the stub and the leaf, then loops; the load's value is read
        // at once by the next instruction. The overlay's function calls the leaf.
        std::vector<uint32_t>& m = input.main.words;
        m.assign(0x20, mips::nop);
        m[0] = jal(base + 0x40);
        m[2] = mips::lw(v0, 0, 0x100);
        m[3] = mips::addu(3, v0, 0);
        m[4] = jal(base + 0x50);
        m[6] = mips::beq(0, 0, 0xFFFB);   // back to the load: a loop
        m[16] = mips::addiu(t2, 0, 0xA0); // 0x40: a BIOS stub
        m[17] = jr(t2);
        m[18] = mips::addiu(t1, 0, 0x3F);
        m[20] = jr(ra); // 0x50: the leaf
        input.main.base = base;
        input.entry = base;
        CodeSpace overlay;
        overlay.name = "ov1";
        overlay.base = overlayBase;
        overlay.words = {jal(base + 0x50), mips::nop, jr(ra), mips::nop, 0, 0, 0, 0};
        input.overlays.push_back(overlay);
        input.seeds.push_back({overlayBase, "overlay_main", "ov1"});

        names.name = "sample";
        names.programName = "QVTS-00002";
        names.serials = {"QVTS-00002"};
        names.seedFiles = {"title/QVTS-00002/indirect_targets.txt", "title/QVTS-00002/seeds.txt"};
        names.executableName = "QVTS_000.02";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string read(const std::string& name) const
    {
        std::ifstream in(folder / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    LiftInput input;
    LiftNames names;
    std::filesystem::path folder;
};

TEST_F(ProgramWriterTest, OverlayFunctionsCallIntoTheMainCodeAndCarryTheirHash)
{
    const LiftPlan plan = findFunctions(input);
    ASSERT_EQ(plan.functions.size(), 4u);
    EXPECT_EQ(plan.functions.back().space, 0);
    EXPECT_EQ(plan.functions.back().address, overlayBase);
    EXPECT_EQ(plan.functions.back().hookIndex, 3u);

    std::vector<std::string> warnings;
    std::string reason;
    ASSERT_TRUE(writeProgram(folder.string(), names, input, plan, 2, warnings, reason)) << reason;
    const std::string tables = read("sample_tables.cpp");
    uint32_t hash = 0x811C9DC5;
    for (uint32_t w : input.overlays[0].words)
        hash = (hash ^ w) * 0x01000193;
    char row[96];
    std::snprintf(row, sizeof row, "{0x80100000u, o0_80100000, 0x%08Xu, 3u, 0x%08Xu, 8u}", jal(base + 0x50), hash);
    EXPECT_NE(tables.find(row), std::string::npos) << tables;
    EXPECT_NE(tables.find("{0x80010000u, f_80010000, 0x0C004010u, 0u, 0x00000000u, 0u}"), std::string::npos);
    EXPECT_NE(tables.find("0x80100000u, 0x80100020u"), std::string::npos) << "the overlay region";
    EXPECT_NE(tables.find("\"title/QVTS-00002/indirect_targets.txt\", \"title/QVTS-00002/seeds.txt\""),
              std::string::npos);
    EXPECT_NE(tables.find("{\"QVTS_000.02\", 0x80010000u, 0x80010080u, 0, 0, 1}"), std::string::npos);
    EXPECT_NE(tables.find("const qv::rec::LiftedProgram& qv::lifted::sample()\n{\n    return "
                          "qv::lifted::sample_code::program;\n}\n"),
              std::string::npos)
        << "the accessor hands out the program; whoever calls it registers it";
    EXPECT_NE(read("lift/sample.h").find("const qv::rec::LiftedProgram& sample();"), std::string::npos);

    const std::string code = read("sample_part0.cpp") + read("sample_part1.cpp");
    EXPECT_NE(code.find("void o0_80100000(CpuContext& ctx)"), std::string::npos);
    EXPECT_NE(code.find("    f_80010050(ctx);"), std::string::npos);
}

TEST_F(ProgramWriterTest, FunctionsKeepTheLoadDelayTheLoopTestAndInlineBiosStubs)
{
    const LiftPlan plan = findFunctions(input);
    std::vector<std::string> warnings;
    std::string reason;
    ASSERT_TRUE(writeProgram(folder.string(), names, input, plan, 1, warnings, reason)) << reason;
    const std::string code = read("sample_part0.cpp");
    const std::size_t start = code.find("void f_80010000(");
    const std::string body = code.substr(start, code.find("\n}\n", start) - start);
    EXPECT_NE(body.find("if (const LiftedFunction hook = hooks[1])\n        hook(ctx);\n    else\n"
                        "        callBiosStub(ctx, 0x80010040u, 0xA0u, 0x3Fu);"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("ld[0] = loadWordAt(ctx, 2, 0u + 0x00000100u);\n    r[3] = r[2] + 0u;\n    r[2] = ld[0];"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("loopBack(ctx, 0x80010008u);\n    goto L_80010008;"), std::string::npos) << body;
    EXPECT_NE(body.find("runBlock(ctx, 0x80010008u, 4, 5);"), std::string::npos) << body;
}

} // namespace
