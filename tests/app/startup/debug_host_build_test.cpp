#include "app/startup/debug_host_build.h"

#include "app/debug/debug_host.h"
#include "app/startup/host_objects.h"
#include "app/startup/world_refresh.h"
#include "console/cpu_context.h"
#include "console/system.h"
#include "core/title_module.h"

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

    EXPECT_STREQ(debugHost.engine, "rec");
    EXPECT_EQ(debugHost.regs, ctx.r);
    EXPECT_EQ(debugHost.hi, &ctx.hi);
    EXPECT_EQ(debugHost.cop0, ctx.cop0);
    EXPECT_EQ(debugHost.regTags, ctx.loadTags);
    EXPECT_EQ(debugHost.pc(), 0x80012340u);
    EXPECT_EQ(debugHost.writerPc(), 0x80012340u);
    uint32_t word = 0;
    EXPECT_EQ(debugHost.liftedAt(0x80FF0000, &word), 0);

    // The host setup's commands come first and "render" last.
    ASSERT_FALSE(debugHost.commands.empty());
    EXPECT_EQ(debugHost.commands.back().name, "render");
    const auto named = [&](const char* name) {
        return std::any_of(debugHost.commands.begin(), debugHost.commands.end(),
                           [&](const DebugHost::Command& command) { return command.name == name; });
    };
    EXPECT_TRUE(named("display"));
    EXPECT_TRUE(named("audio"));
    std::string reply;
    // The frametime command reads the run's frame pace record and ends with the pacing report.
    const auto frametime = std::find_if(debugHost.commands.begin(), debugHost.commands.end(),
                                        [](const DebugHost::Command& command) { return command.name == "frametime"; });
    ASSERT_NE(frametime, debugHost.commands.end());
    EXPECT_TRUE(frametime->handler("", &reply));
    EXPECT_EQ(reply,
              "frametime: no paced frames yet (a seek or a pause is not counted)\n" + host.pipeline.pacer().report());
    EXPECT_TRUE(debugHost.commands.back().handler("pause", &reply));
    EXPECT_TRUE(host.hold.renderWhileHeld);

    std::string status;
    debugHost.statusLines(status);
    EXPECT_EQ(status.rfind("interrupts ", 0), 0u);
    std::string unresolved;
    debugHost.unresolved(unresolved);
    EXPECT_FALSE(unresolved.empty());

    // A window closed while the game is held releases it and asks the server to quit.
    host.debug.paused = true;
    host.window.open = false;
    debugHost.whilePaused();
    EXPECT_FALSE(host.debug.paused);
    EXPECT_TRUE(host.debug.quitRequested);
}

TEST(DebugHostBuildTest, TheWorldCommandAnswersFromTheHostWorldTheFramesWorkRefreshes)
{
    HostObjects host;
    rec::CpuContext ctx;
    rec::initCpuContext(ctx);
    DebugHost debugHost = buildDebugHost(host, ctx);
    const auto world = std::find_if(debugHost.commands.begin(), debugHost.commands.end(),
                                    [](const DebugHost::Command& command) { return command.name == "world"; });
    ASSERT_NE(world, debugHost.commands.end());
    System machine;
    host.setup.machine = &machine;
    // No renderer has started: the world is not asked.
    stepWorld(host, machine);
    std::string reply;
    EXPECT_TRUE(world->handler("", &reply));
    EXPECT_TRUE(reply.starts_with("world (modern.world): not asked - no guest\n  world (modern.world): 0 steps"))
        << reply;
    EXPECT_TRUE(world->handler("steps", &reply));
    EXPECT_EQ(reply, "no steps kept: the title has no world now\n");
}

// A title module whose game asks for one disc.
class AskingTitle : public TitleModule {
public:
    DiscRequest discRequest(const Bus&, uint32_t) override { return {DiscRequest::asksForDisc, "QVDM_000.02"}; }
};

TEST(DebugHostBuildTest, TheDiscCommandReportsTheDriveTheReleaseAndWhatTheGameAsks)
{
    HostObjects host;
    rec::CpuContext ctx;
    rec::initCpuContext(ctx);
    DebugHost debugHost = buildDebugHost(host, ctx);
    const auto disc = std::find_if(debugHost.commands.begin(), debugHost.commands.end(),
                                   [](const DebugHost::Command& command) { return command.name == "disc"; });
    ASSERT_NE(disc, debugHost.commands.end());
    std::string reply;
    EXPECT_FALSE(disc->handler("", &reply));
    EXPECT_EQ(reply, "no machine");

    auto machine = std::make_unique<System>();
    machine->discImagePath = "game.cue";
    host.setup.machine = machine.get();
    EXPECT_TRUE(disc->handler("", &reply));
    EXPECT_EQ(reply.substr(0, reply.find("change: ")),
              "in the drive: game.cue\n"
              "release: - (no title module to say) (the disc booted, by the title module)\n"
              "the game: no title module for this disc, so nothing is read\n");
    EXPECT_NE(reply.find("change: none under way\n"), std::string::npos) << reply;

    AskingTitle title;
    host.setup.titleModule = &title;
    host.profile.releaseRead = "second";
    EXPECT_TRUE(disc->handler("", &reply));
    EXPECT_EQ(reply.substr(0, reply.find("change: ")), "in the drive: game.cue\n"
                                                       "release: second (the disc booted, by the title module)\n"
                                                       "the game: asks for QVDM_000.02\n");
    host.profile.releaseRead.clear();
    EXPECT_TRUE(disc->handler("", &reply));
    EXPECT_NE(reply.find("release: pressed (the disc"), std::string::npos) << reply;
    host.setup.machine = nullptr;
}

} // namespace
} // namespace qv::test
