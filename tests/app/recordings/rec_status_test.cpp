#include "app/recordings/rec_status.h"

#include "console/cpu_context.h"
#include "console/lifted_runtime.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qv::test {
namespace {

TEST(RecStatusTest, BeforeTheEntryNothingHasRunAndNoJumpIsListed)
{
    rec::Runtime runtime;
    rec::CpuContext ctx;
    rec::initCpuContext(ctx);
    std::string text;
    recStatusText(runtime, ctx, text);
    EXPECT_EQ(text, "interrupts 0  overlay -1  instructions 0\n"
                    "overlay space: 0 dispatches checked against RAM's code\n"
                    "recent indirect jumps (from -> to), oldest first:\n");
}

TEST(RecStatusTest, TheLastEightJumpsAreListedOldestFirst)
{
    rec::CpuContext ctx;
    rec::initCpuContext(ctx);
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t slot = ctx.jumpRingCount % rec::CpuContext::ringSize;
        ctx.jumpRingSources[slot] = 0x80010000 + i;
        ctx.jumpRingTargets[slot] = 0x80020000 + i;
        ctx.jumpRingSp[slot] = 0x801FFF00;
        ++ctx.jumpRingCount;
    }
    std::string text;
    recStatusText(rec::Runtime(), ctx, text);
    const size_t list = text.find("oldest first:\n");
    ASSERT_NE(list, std::string::npos);
    std::string expected;
    for (uint32_t i = 32; i < 40; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "  %08X -> %08X  sp 801FFF00\n", 0x80010000 + i, 0x80020000 + i);
        expected += line;
    }
    EXPECT_EQ(text.substr(list + 14), expected);
}

} // namespace
} // namespace qv::test
