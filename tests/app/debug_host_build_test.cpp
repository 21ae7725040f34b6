#include "app/debug_host_build.h"

#include "app/debug_host.h"
#include "app/host_objects.h"
#include "console/cpu_context.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

TEST(DebugHostBuildTest, TheRecordReachesTheContextTheCommandsAndTheIdleStep)
{
    HostObjects host;
    rec::CpuContext ctx;
    rec::initCpuContext(ctx);
    ctx.pc = 0x80012340;
    DebugHost debugHost = buildDebugHost(host, ctx);

    EXPECT_EQ(debugHost.engineName, "rec");
    EXPECT_EQ(debugHost.context, &ctx);
    EXPECT_EQ(debugHost.hi, &ctx.hi);
    EXPECT_EQ(debugHost.cop0, ctx.cop0);
    EXPECT_EQ(debugHost.currentAddress(), 0x80012340u);
    EXPECT_EQ(debugHost.currentAddressAgain(), 0x80012340u);
    uint32_t word = 0;
    EXPECT_EQ(debugHost.lookup(0x80FF0000, word), 0);

    // The host setup's commands come first and "render" last.
    ASSERT_FALSE(debugHost.commands.empty());
    EXPECT_EQ(debugHost.commands.back().name, "render");
    const auto named = [&](const char* name) {
        return std::any_of(debugHost.commands.begin(), debugHost.commands.end(),
                           [&](const DebugHost::Command& command) { return command.name == name; });
    };
    EXPECT_TRUE(named("display"));
    std::string reply;
    EXPECT_TRUE(debugHost.commands.back().handler("pause", &reply));
    EXPECT_TRUE(host.hold.renderWhileHeld);

    std::string status;
    debugHost.status(status);
    EXPECT_EQ(status.rfind("interrupts ", 0), 0u);
    std::string unresolved;
    debugHost.unresolved(unresolved);
    EXPECT_FALSE(unresolved.empty());

    // A window closed while the game is held asks the server to quit.
    host.window.open = false;
    debugHost.idle();
    EXPECT_TRUE(host.debug->quitRequest);
}

} // namespace
} // namespace qv::test
