#include "app/debug/render_command.h"

#include "app/debug/debug_host.h"

#include <gtest/gtest.h>

TEST(RenderCommandTest, PausesAndRunsAHeldGamesPresents)
{
    qv::RenderHold hold;
    uint64_t presents = 7;
    hold.heldPresents = [&presents] { return presents; };
    const struct {
        std::string arguments;
        bool done;
        bool paused;
        std::string reply;
    } steps[] = {
        {"", true, false, "render running; 7 presents while the game was held\n"},
        {"pause", true, true, "render paused; 7 presents while the game was held\n"},
        {"PAUSE", false, true, "render [pause | run]"},
        {"", true, true, "render paused; 7 presents while the game was held\n"},
        {"resume", true, false, "render running; 7 presents while the game was held\n"},
        {"pause", true, true, "render paused; 7 presents while the game was held\n"},
        {"run", true, false, "render running; 7 presents while the game was held\n"},
        {"run now", false, false, "render [pause | run]"},
    };
    for (const auto& step : steps) {
        std::string reply;
        EXPECT_EQ(qv::renderCommand(hold, step.arguments, reply), step.done) << step.arguments;
        EXPECT_EQ(hold.renderWhileHeld, step.paused) << step.arguments;
        EXPECT_EQ(reply, step.reply) << step.arguments;
    }
}

TEST(RenderCommandTest, IsAddedToTheHostsCommands)
{
    qv::DebugHost host;
    qv::RenderHold hold;
    qv::addRenderCommand(host, hold);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].name, "render");
    std::string reply;
    EXPECT_TRUE(host.commands[0].handler("pause", &reply));
    EXPECT_TRUE(hold.renderWhileHeld);
    EXPECT_EQ(reply, "render paused; 0 presents while the game was held\n");
}
