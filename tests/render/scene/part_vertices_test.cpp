#include "render/scene/part_vertices.h"

#include "core/title_module.h"
#include "render/capture/capture_records.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Part 4's routines run at 0x100 (its anchor) and 0x104; part 6's at 0x200; 0x300 is none.
class Routines : public TitleModule {
public:
    int partOfVertex(uint32_t pc) const override
    {
        return pc == 0x100 || pc == 0x104 ? 4 : pc == 0x200 ? 6 : pc == 0x400 ? 30 : 0;
    }
};

TEST(PartVerticesTest, ListsAndAnchors)
{
    CaptureFrame frame;
    for (const uint32_t pc : {0x104u, 0x100u, 0x200u, 0x104u, 0x300u, 0x100u, 0x104u, 0x400u})
        frame.vertices.push_back(CaptureVertex{.pc = pc});
    std::array<uint32_t, 22> anchorPc{};
    std::array<bool, 22> withCommands{};
    withCommands[4] = true;
    PartVertexLists lists;
    collectPartVertices(frame, Routines(), anchorPc, withCommands, lists);
    EXPECT_EQ(lists.parts[4], (std::vector<int32_t>{0, 1, 3, 5, 6}));
    EXPECT_TRUE(lists.parts[6].empty()); // it drew nothing this frame
    EXPECT_TRUE(lists.anchors.empty());

    anchorPc[4] = 0x100;
    withCommands[6] = true;
    collectPartVertices(frame, Routines(), anchorPc, withCommands, lists);
    EXPECT_EQ(lists.parts[6], (std::vector<int32_t>{2}));
    EXPECT_EQ(lists.anchors, (std::vector<int32_t>{-1, 1, -1, 1, -1, 5, 5, -1}));
}

} // namespace
} // namespace qv
