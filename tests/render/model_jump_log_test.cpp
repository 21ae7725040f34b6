#include "render/model_jump_log.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelJumpLogTest, MovesInWordsWithTheirKindAndEye)
{
    ModelJumpLog log;
    ModelJump seen;
    seen.frame = 12;
    seen.key = (1ull << 56) | 0x2a;
    seen.from = {10, 0, 20};
    seen.to = {110, 0, 20};
    seen.distance = 100;
    seen.eyeDistance = 50;
    seen.unitsPerMetre = 2.0f;
    log.add(seen);
    ModelJump blind = seen;
    blind.key = (7ull << 56) | 3;
    blind.eyeDistance = -1;
    blind.unitsPerMetre = 0.0f;
    log.add(blind);
    EXPECT_EQ(log.describe(),
              "object list: 2 models put somewhere else in all; the last 2:\n"
              "  12: 010000000000002a (the title's object, instance 42) put 50.0 m away, 10 0 20 to 110 "
              "0 20; 25.0 m from the eye\n"
              "  12: 0700000000000003 (none, instance 3) put 100.0 m away, 10 0 20 to 110 0 20; (no eye) "
              "0.0 m from the eye\n");
}

TEST(ModelJumpLogTest, KeepsTheLast256)
{
    ModelJumpLog log;
    for (uint64_t i = 0; i < 300; ++i) {
        ModelJump jump;
        jump.frame = i;
        log.add(jump);
    }
    EXPECT_EQ(log.total(), 300u);
    ASSERT_EQ(log.moves().size(), 256u);
    EXPECT_EQ(log.moves().front().frame, 44u);
}

} // namespace
} // namespace qv
