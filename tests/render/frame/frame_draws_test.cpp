#include "render/frame/frame_draws.h"

#include "core/title_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A title that marks the draws as it is told.
class MarkingTitle : public TitleModule {
public:
    bool worldOverlay(const std::vector<DrawCmd>&, const std::vector<uint8_t>*, std::vector<uint8_t>& out,
                      std::string& reason) override
    {
        out = marks;
        reason = refusal;
        return refusal.empty();
    }
    std::vector<uint8_t> marks;
    std::string refusal;
};

std::vector<DrawCmd> drawsOf(std::vector<uint8_t> kinds)
{
    std::vector<DrawCmd> list;
    for (uint8_t kind : kinds) {
        DrawCmd& cmd = list.emplace_back();
        cmd.kind = kind;
        cmd.areaX1 = 10, cmd.areaY1 = 20, cmd.areaX2 = 329, cmd.areaY2 = 259;
        cmd.vertices[0] = {50, 60};
    }
    return list;
}

TEST(FrameDrawsTest, TheTitlesMarksDecideWhatIsHeld)
{
    const std::vector<DrawCmd> list = drawsOf({DrawCmd::quad, DrawCmd::rectangle, DrawCmd::line});
    const std::vector<uint8_t> hudRecord{1, 2, 3};
    const struct {
        const char* name;
        bool title;
        std::vector<uint8_t> marks;
        std::string refusal;
        bool withHud;
        bool valid;
        std::string reason;
        std::vector<uint8_t> kept;
    } cases[] = {
        {"marks 0, 1, 2 without a HUD record", true, {0, 1, 2}, "", false, true, "", {0, 1, 1}},
        {"a draw marked 1 is the console's HUD when a record is handed in",
         true,
         {0, 1, 2},
         "",
         true,
         true,
         "",
         {0, 0, 1}},
        {"one mark fewer than the list", true, {2, 2}, "", false, false, "the title's marks do not match the list", {}},
        {"the title's own reason",
         true,
         {},
         "the profile names no 2D over the world (world_overlay)",
         false,
         false,
         "the profile names no 2D over the world (world_overlay)",
         {}},
        {"no title module", false, {}, "", false, false, "no title module", {}},
    };
    for (const auto& c : cases) {
        MarkingTitle title;
        title.marks = c.marks;
        title.refusal = c.refusal;
        FrameDraws held;
        held.takeWorldOverlay(c.title ? &title : nullptr, list, 7, c.withHud ? &hudRecord : nullptr, 10, 20, {}, {});
        EXPECT_EQ(held.valid, c.valid) << c.name;
        EXPECT_EQ(held.reason, c.reason) << c.name;
        EXPECT_EQ(held.kept, c.kept) << c.name;
        EXPECT_EQ(held.draws.size(), c.valid ? list.size() : 0u) << c.name;
        EXPECT_EQ(held.frameSerial, 7u) << c.name;
        EXPECT_EQ(held.hudState, c.withHud) << c.name;
    }
}

TEST(FrameDrawsTest, MovingAndUploads)
{
    MarkingTitle title;
    title.marks = {2, 0, 2, 1};
    std::vector<DrawCmd> list = drawsOf({DrawCmd::quad, DrawCmd::quad, DrawCmd::vramWrite, DrawCmd::vramWrite});
    list[2].writeIndex = 0;
    list[3].writeIndex = 5;
    std::vector<VramWrite> writes(1);
    writes[0].width = 2;
    writes[0].pixels = {7, 8};
    FrameDraws held;
    held.takeWorldOverlay(&title, list, 1, nullptr, 10, 20, writes, {});
    ASSERT_TRUE(held.valid);
    ASSERT_EQ(held.uploads.size(), 1u);
    EXPECT_EQ(held.uploads[0].pixels, (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(held.draws[2].writeIndex, 0u);
    EXPECT_EQ(held.draws[3].writeIndex, 0xFFFFFFFFu) << "an upload the GPU's list does not hold";

    held.moveTo(10, 20);
    EXPECT_EQ(held.draws[0].vertices[0].x, 50) << "already at that origin";
    held.moveTo(14, 17);
    EXPECT_EQ(held.draws[0].vertices[0].x, 54);
    EXPECT_EQ(held.draws[0].vertices[0].y, 57);
    EXPECT_EQ(held.draws[0].areaX1, 14);
    EXPECT_EQ(held.draws[0].areaX2, 333);
    EXPECT_EQ(held.draws[0].areaY2, 256);
    EXPECT_EQ(held.draws[1].vertices[0].x, 50) << "a draw marked 0 is never moved";
}

TEST(FrameDrawsTest, ClearForgetsTheDrawsAndTheOrigin)
{
    FrameDraws held;
    EXPECT_EQ(held.originX, INT32_MIN);
    held.draws.resize(3);
    held.marks.assign(3, 2);
    held.kept.assign(3, 1);
    held.uploads.resize(1);
    held.uploads[0].pixels.assign(64, 0x7FFF);
    held.valid = true;
    held.frameSerial = 9;
    held.keptCount = 3;
    held.originX = 0;
    held.originY = 8;
    held.reason = "the title marked nothing";
    held.clear();
    EXPECT_TRUE(held.draws.empty());
    EXPECT_TRUE(held.marks.empty());
    EXPECT_TRUE(held.kept.empty());
    EXPECT_TRUE(held.uploads.empty());
    EXPECT_FALSE(held.valid);
    EXPECT_EQ(held.frameSerial, 0u);
    EXPECT_EQ(held.keptCount, 0u);
    EXPECT_EQ(held.originX, INT32_MIN);
    EXPECT_EQ(held.originY, INT32_MIN);
    EXPECT_TRUE(held.reason.empty());
}

} // namespace
} // namespace qv
