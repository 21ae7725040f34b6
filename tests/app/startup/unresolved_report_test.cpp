#include "app/startup/unresolved_report.h"

#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::rec::LiftedProgram;
using qv::rec::UnresolvedTarget;

namespace {

LiftedProgram programWithSeeds(const char* const* seeds, size_t count)
{
    LiftedProgram program{};
    program.name = "demo";
    program.seedFiles = seeds;
    program.seedFileCount = count;
    return program;
}

} // namespace

TEST(UnresolvedReportTest, ReportsEachTargetWithItsSourceAndCount)
{
    const UnresolvedTarget one[] = {{0x80012340, 0x80010010, 1}};
    std::string out;
    qv::unresolvedReport(one, 1, nullptr, out);
    EXPECT_EQ(out, R"(1 unresolved dispatch target (each one is a feature that did nothing):
  80012340   jumped from 80010010   1 time
  seed them in a seed file the title's recomp.txt names (its `seeds` line), run tools/gen and rebuild
)");

    const UnresolvedTarget two[] = {{0x8001ABCD, 0x80010020, 3}, {0x00000008, 0x80010030, 1}};
    const char* const seeds[] = {"seeds/menu.txt", "seeds/race.txt"};
    const LiftedProgram program = programWithSeeds(seeds, 2);
    out.clear();
    qv::unresolvedReport(two, 2, &program, out);
    EXPECT_EQ(out, R"(2 unresolved dispatch targets (each one is a feature that did nothing):
  8001ABCD   jumped from 80010020   3 times
  00000008   jumped from 80010030   1 time
  seed them in seeds/menu.txt or seeds/race.txt, run tools/gen and rebuild
)");
}

TEST(UnresolvedReportTest, AnEmptyTableGivesTheAllClear)
{
    std::string out = "before\n";
    qv::unresolvedReport(nullptr, 0, nullptr, out);
    EXPECT_EQ(out, "before\nno unresolved dispatch targets: every indirect jump this run found a lifted body\n");
}

TEST(UnresolvedReportTest, JoinsTheSeedFilesAsWords)
{
    const char* const seeds[] = {"a", "b", "c"};
    const struct {
        size_t count;
        std::string text;
    } cases[] = {{1, "a"}, {2, "a or b"}, {3, "a, b or c"}};
    for (const auto& c : cases) {
        const LiftedProgram program = programWithSeeds(seeds, c.count);
        EXPECT_EQ(qv::seedFilesText(&program), c.text);
    }
    const LiftedProgram none = programWithSeeds(nullptr, 0);
    const std::string hint = "a seed file the title's recomp.txt names (its `seeds` line)";
    EXPECT_EQ(qv::seedFilesText(&none), hint);
    EXPECT_EQ(qv::seedFilesText(nullptr), hint);
}

TEST(UnresolvedReportTest, WritesTheTargetsWithCrLfLineEnds)
{
    qv::test::TempFolder folder;
    const std::string path = folder.path("unresolved.txt");
    const UnresolvedTarget entries[] = {{0x8001abcd, 0x80010020, 3}, {0x00000008, 0x80010030, 1}};
    testing::internal::CaptureStdout();
    qv::writeUnresolvedFile(entries, 2, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + path + "\n");
    EXPECT_EQ(folder.read("unresolved.txt"), "8001ABCD\r\n00000008\r\n");
}

TEST(UnresolvedReportTest, WritesNothingWithoutTargetsOrAFolder)
{
    qv::test::TempFolder folder;
    const UnresolvedTarget entries[] = {{0x80012340, 0x80010010, 1}};
    testing::internal::CaptureStdout();
    qv::writeUnresolvedFile(entries, 0, folder.path("empty.txt"));
    qv::writeUnresolvedFile(entries, 1, folder.path("missing/unresolved.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path("empty.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("missing")));
}
