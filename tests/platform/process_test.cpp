#include "platform/process.h"

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

constexpr const char* statusText = "Name:\tquillore\nVmHWM:\t  2048 kB\nVmRSS:\t  1024 kB\nRssAnon:\t   512 kB\n"
                                   "VmSwap:\t     8 kB\n";
// The program's name holds a blank and a parenthesis; tpgid is -1.
constexpr const char* statText = "4711 (qv (run) x) S 1 4711 4711 0 -1 4194560 120 0 7 0 5 3";

TEST(ProcessFiguresTest, TheFiguresComeFromTheStatusAndStatTexts)
{
    ProcessFigures figures;
    ASSERT_TRUE(readProcessFigures(statusText, statText, figures));
    EXPECT_EQ(figures.privateBytes, 520u * 1024);
    EXPECT_EQ(figures.workingSet, 1024u * 1024);
    EXPECT_EQ(figures.peakWorkingSet, 2048u * 1024);
    EXPECT_EQ(figures.pageFaults, 127u);

    EXPECT_FALSE(readProcessFigures("VmRSS: 1 kB\n", statText, figures));
    EXPECT_FALSE(readProcessFigures(statusText, "4711 qv S 1", figures));
    EXPECT_FALSE(readProcessFigures(statusText, "4711 (qv) S 1 2", figures));
}

TEST(ProcessFiguresTest, ThisProcessHasMemoryAndHandles)
{
    ProcessFigures figures;
    ASSERT_TRUE(processFigures(figures));
    EXPECT_GT(figures.workingSet, 0u);
    EXPECT_GE(figures.peakWorkingSet, figures.workingSet);
    EXPECT_GE(figures.handles, 3u);
    EXPECT_GT(currentProcessId(), 0u);
}

} // namespace
} // namespace qv::plat
