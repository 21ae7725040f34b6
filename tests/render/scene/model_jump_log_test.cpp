#include "render/scene/model_jump_log.h"

#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"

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

// The object list's moves told with its count of them all, which outlasts the moves kept.
TEST(ModelJumpLogTest, TheObjectListsMovesAreToldWithTheirCount)
{
    ObjectList list;
    const auto frameAt = [&list](uint64_t frame, double x) {
        ResolvedModel model;
        model.identity = (1ull << 56) | 5;
        model.position[0] = x;
        model.jumpLimit = 10.0;
        std::vector<ResolvedModel> models = {model};
        list.dropPlaced();
        const double eye[3] = {x, 0.0, 8.0};
        list.carryPoses(models, frame, eye);
        list.commit();
    };
    EXPECT_EQ(ModelJumpLog::fromObjects(list, 0.0f).describe(),
              "object list: 0 models put somewhere else in all; the last 0:\n");
    for (uint64_t frame = 1; frame <= 300; ++frame)
        frameAt(frame, frame % 2 ? 0.0 : 40.0);
    const ModelJumpLog log = ModelJumpLog::fromObjects(list, 2.0f);
    EXPECT_EQ(log.total(), 299u);
    ASSERT_EQ(log.moves().size(), 256u);
    const std::string text = log.describe();
    EXPECT_EQ(text.rfind("object list: 299 models put somewhere else in all; the last 256:\n"
                         "  45: 0100000000000005 (the title's object, instance 5) put 20.0 m away, 40 0 0 to 0 0 0; "
                         "4.0 m from the eye\n",
                         0),
              0u)
        << text;
}

} // namespace
} // namespace qv
