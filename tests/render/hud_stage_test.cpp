#include "render/hud_stage.h"
#include "render/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(HudStageTest, RingKeepsTheEightNewestReads)
{
    HudStage stage;
    for (uint64_t frame = 1; frame <= 10; ++frame)
        stage.keep({{uint8_t(frame)}, frame, frame * 2});
    ASSERT_EQ(stage.reads.size(), 8u);
    EXPECT_EQ(stage.reads.front().frame, 10u);
    EXPECT_EQ(stage.reads.back().frame, 3u);
    EXPECT_EQ(stage.reads[1].record, std::vector<uint8_t>{9});
}

TEST(HudStageTest, EmptyFramesCountOnlyUnderADrawableRecreatedHud)
{
    struct Case {
        const char* name;
        uint8_t mode;
        bool able, started, recreated, read;
        bool counted;
    };
    const Case cases[] = {
        {"drawn over", 1, true, true, true, true, true},
        {"the console's HUD", 0, true, true, true, true, false},
        {"no overlay", 2, false, true, true, true, false},
        {"not started", 2, true, false, true, true, false},
        {"the console's HUD this frame", 2, true, true, false, true, false},
        {"no read yet", 2, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.hudMode = c.mode;
        HudStage stage;
        stage.settings = &options;
        stage.overlayAble = c.able;
        stage.overlayStarted = c.started;
        stage.recreated = c.recreated;
        if (c.read)
            stage.keep({});
        stage.noteEmptyFrame({8, 16, 328, 256}, 77);
        EXPECT_EQ(stage.emptyDisplay, (std::array<int32_t, 4>{8, 16, 328, 256})) << c.name;
        EXPECT_EQ(stage.emptyFrame, 77u) << c.name;
        EXPECT_EQ(stage.emptyFrames, c.counted ? 1u : 0u) << c.name;
    }
    HudStage unset;
    unset.overlayAble = unset.overlayStarted = unset.recreated = true;
    EXPECT_FALSE(unset.drawsRecreated()) << "no settings";
}

} // namespace
} // namespace qv
