// When the atmosphere is not ready to draw with, and what the busy answer says about it.
#include "world/atmosphere/atmo_stage.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AtmoPendingTest, AFitOnItsWorkerOrATableNotReadBackIsPending)
{
    const std::string worker = "the atmosphere is being fitted on a worker thread (a new sky record)";
    const std::string notReadBack =
        "the atmosphere's table has been baked and not read back yet, so the ground is still lit by a flat dome";
    struct Case {
        const char* what;
        bool advanced;
        bool fitting;
        bool fitReady;
        bool tableReadBack;
        bool pending;
        std::string reason; // "earlier" when the reason given is left as it was
    };
    const Case cases[] = {
        {"advanced, fitting", true, true, true, false, true, worker},
        {"not advanced, fitting", false, true, false, false, true, worker},
        {"advanced, table not read back", true, false, true, false, true, notReadBack},
        {"advanced, table read back", true, false, true, true, false, "earlier"},
        {"advanced, no fit yet", true, false, false, false, false, "earlier"},
        {"not advanced, idle", false, false, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RendererOptions options;
        options.skyMode = c.advanced ? SkyMode::physical : SkyMode::game;
        AtmoStage stage;
        stage.options = &options;
        stage.fitting = c.fitting;
        stage.reason = "a new sky record";
        stage.fitReady = c.fitReady;
        stage.tableReadBack = c.tableReadBack;
        std::string reason = "earlier";
        EXPECT_EQ(stage.isPending(&reason), c.pending);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(stage.isPending(nullptr), c.pending);
    }
}

} // namespace
} // namespace qv
