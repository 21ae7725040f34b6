// The extras of a frame drawn from held draws go ahead of the draws as one block: the kept
// indices follow their batches and the draws after them sort after every extra.
#include "render/frame/console_frame_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

struct ExtrasCase {
    const char* what;
    size_t firstExtra;
    std::vector<uint32_t> tags;      // each batch's vertex count, telling them apart
    std::vector<uint32_t> sequences; // sort keys after the move
    std::array<uint32_t, 3> kept;    // sun, ground, marker after the move
};

TEST(ExtrasFirstTest, TheExtrasMoveAheadAsOneBlock)
{
    constexpr uint32_t none = ConsoleFrameBuilder::none;
    const std::vector<ExtrasCase> cases = {
        {"two extras after three draws", 3, {3, 4, 0, 1, 2}, {2, 9, 10, 10, 10}, {1, 3, none}},
        {"no draws before the extras", 0, {0, 1, 2, 3, 4}, {3, 5, 7, 2, 9}, {4, 1, none}},
        {"an index past the list", 5, {0, 1, 2, 3, 4}, {3, 5, 7, 2, 9}, {4, 1, none}},
        {"one extra, the last", 4, {4, 0, 1, 2, 3}, {9, 10, 10, 10, 10}, {0, 2, none}},
    };
    for (const ExtrasCase& c : cases) {
        std::vector<ConsoleBatch> list(5);
        const uint32_t keys[5] = {3, 5, 7, 2, 9};
        for (uint32_t i = 0; i < 5; ++i) {
            list[i].vertexCount = i;
            list[i].sequence = keys[i];
        }
        uint32_t sun = 4, ground = 1, marker = none;
        ConsoleFrameBuilder::extrasFirst(list, c.firstExtra, {&sun, &ground, &marker});
        std::vector<uint32_t> tags, sequences;
        for (const ConsoleBatch& batch : list) {
            tags.push_back(batch.vertexCount);
            sequences.push_back(batch.sequence);
        }
        EXPECT_EQ(tags, c.tags) << c.what;
        EXPECT_EQ(sequences, c.sequences) << c.what;
        EXPECT_EQ((std::array<uint32_t, 3>{sun, ground, marker}), c.kept) << c.what;
    }
}

} // namespace
} // namespace qv
