#include "render/d3d12/frame/d3d12_frame_walk.h"
#include "render/frame/console_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The steps as one line each, in the order the walk asked for them.
class StepLog final : public FrameWalkSteps {
public:
    void worldModels() override { log.push_back("models"); }
    void insetModels(uint32_t inset) override { log.push_back("inset " + std::to_string(inset)); }
    void trails() override { log.push_back("trails"); }
    bool motionVectors() override
    {
        log.push_back("motion");
        return motionDrawn;
    }
    void bindFrameAgain() override { log.push_back("bound again"); }
    void finishPicture(bool radiance, bool recordsFollow) override
    {
        log.push_back(!radiance       ? "picture in mirror"
                      : recordsFollow ? "world in mirror"
                                      : "world in its picture alone");
    }
    void ground() override { log.push_back("ground"); }
    void drawRecord(const ConsoleBatch&, uint32_t index) override { log.push_back("draw " + std::to_string(index)); }
    void drawIntoPicture(const ConsoleBatch&, uint32_t index) override
    {
        log.push_back("again into the picture " + std::to_string(index));
    }
    void leavePicture() override { log.push_back("leave"); }
    void enterPicture() override { log.push_back("enter"); }
    bool fogBand(const ConsoleBatch& batch, bool& applies) override
    {
        applies = batch.noFog == 0;
        return batch.skyCode > 0.0f;
    }
    std::vector<std::string> log;
    bool motionDrawn = true;
};

ConsoleBatch record(BatchKind kind, uint32_t sequence, LedgerRect rect, uint32_t vertices = 3)
{
    ConsoleBatch batch;
    batch.batchKind = kind;
    batch.sequence = sequence;
    batch.vertexCount = vertices;
    if (kind == BatchKind::fill || kind == BatchKind::upload) {
        batch.pixelRect[0] = uint16_t(rect.x0);
        batch.pixelRect[1] = uint16_t(rect.y0);
        batch.pixelRect[2] = uint16_t(rect.x1 - rect.x0);
        batch.pixelRect[3] = uint16_t(rect.y1 - rect.y0);
    } else {
        batch.clip[0] = rect.x0;
        batch.clip[1] = rect.y0;
        batch.clip[2] = rect.x1;
        batch.clip[3] = rect.y1;
    }
    return batch;
}

TEST(D3D12FrameWalkTest, PlacementAgainstTheWorld)
{
    const LedgerRect world{64, 32, 256, 224};
    EXPECT_EQ(placeAgainstWorld({64, 32, 256, 224}, world, false), PicturePlace::inside) << "its edges included";
    EXPECT_EQ(placeAgainstWorld({0, 0, 64, 32}, world, false), PicturePlace::outside) << "a shared corner only";
    EXPECT_EQ(placeAgainstWorld({0, 40, 64, 50}, world, false), PicturePlace::outside) << "a shared edge only";
    EXPECT_EQ(placeAgainstWorld({0, 40, 65, 50}, world, false), PicturePlace::across);
    EXPECT_EQ(placeAgainstWorld({0, 0, 8, 8}, world, true), PicturePlace::inside) << "a fog band is always inside";
}

TEST(D3D12FrameWalkTest, AWorldFramesCommandMapAndStepOrder)
{
    const LedgerRect world{64, 32, 256, 224};
    std::vector<ConsoleBatch> batches = {
        record(BatchKind::fill, 1, {0, 0, 320, 240}),       // across the border
        record(BatchKind::draw, 2, {70, 40, 100, 80}),      // inside
        record(BatchKind::draw, 2, {64, 32, 256, 224}),     // touching its edges from inside
        record(BatchKind::draw, 3, {0, 0, 64, 32}),         // sharing a corner: outside
        record(BatchKind::ground, 5, {0, 0, 1024, 512}, 0), // the ground
        record(BatchKind::marker, 5, {0, 0, 1024, 512}, 0), // the world's models
        record(BatchKind::draw, 5, {0, 0, 10, 10}),         // a fog band at the world's order
        record(BatchKind::draw, 6, {100, 100, 300, 200}),   // past the world, over it
        record(BatchKind::draw, 7, {0, 230, 50, 240}),      // past the world, beside it
        record(BatchKind::extraMarker, 8, {0, 0, 1024, 512}, 0),
    };
    batches[6].skyCode = 1.0f;
    batches[9].extraIsKind10 = 1;
    batches[9].extraIndex = 2;
    FrameWalk::Start start;
    start.ownPicture = true;
    start.radiance = true;
    start.drawsGround = true;
    start.worldOrder = 5;
    start.world = world;
    StepLog steps;
    FrameWalk walk;
    walk.run(batches, start, steps);
    EXPECT_EQ(walk.commandMap(), "bsso..spp.");
    const std::vector<std::string> expected = {
        "draw 0", "leave",  "draw 0",          "enter",  "draw 1", "draw 2",
        "leave",  "draw 3", "enter",           "ground", "models", "draw 6",
        "trails", "motion", "world in mirror", "draw 7", "draw 8", "again into the picture 7",
        "inset 2"};
    EXPECT_EQ(steps.log, expected);
    EXPECT_EQ(walk.counts().outside, 1u);
    EXPECT_EQ(walk.counts().across, 1u);
    EXPECT_EQ(walk.counts().fogBands, 1u);
    EXPECT_EQ(walk.counts().fogBandsApplied, 1u);
}

TEST(D3D12FrameWalkTest, WithoutARecordPastTheWorldItsStepsRunAfterTheWalk)
{
    const LedgerRect world{0, 0, 320, 240};
    const std::vector<ConsoleBatch> batches = {record(BatchKind::draw, 1, {10, 10, 20, 20}),
                                               record(BatchKind::ground, 2, {0, 0, 1024, 512}, 0),
                                               record(BatchKind::draw, 2, {400, 0, 420, 20})};
    FrameWalk::Start start;
    start.ownPicture = true;
    start.plain = true;
    start.worldOrder = 2;
    start.world = world;
    StepLog steps;
    FrameWalk walk;
    walk.run(batches, start, steps);
    EXPECT_EQ(walk.commandMap(), "s.o");
    EXPECT_EQ(steps.log, (std::vector<std::string>{"draw 0", "leave", "draw 2", "enter", "models", "trails", "motion",
                                                   "picture in mirror"}))
        << "no ground is drawn when the frame draws none";

    // In radiance with no record after the world, its steps are told that none follows: the
    // picture's placement at the frame's end is the mirror's next write.
    start.plain = false;
    start.radiance = true;
    StepLog radiance;
    walk.run(batches, start, radiance);
    EXPECT_EQ(radiance.log, (std::vector<std::string>{"draw 0", "leave", "draw 2", "enter", "models", "trails",
                                                      "motion", "world in its picture alone"}));
    start.radiance = false;
    start.plain = true;

    // A frame without a picture of its own draws every record once, plainly.
    start.ownPicture = false;
    StepLog plain;
    walk.run(batches, start, plain);
    EXPECT_EQ(walk.commandMap(), "p.p");
    EXPECT_EQ(plain.log, (std::vector<std::string>{"draw 0", "draw 2", "models", "trails", "motion"}));

    // An empty list: no walk, the world's steps all the same.
    StepLog empty;
    walk.run({}, start, empty);
    EXPECT_EQ(walk.commandMap(), "");
    EXPECT_EQ(empty.log, (std::vector<std::string>{"models", "trails", "motion"}));
}

// The world's depth is resolved with programs of its own. A frame drawing into the mirror
// (its ground not on the device yet, so no picture of its own) whose title draws its road
// and HUD after the world would draw them with the resolve's programs, and show nothing.
TEST(D3D12FrameWalkTest, RecordsIntoTheMirrorAfterTheWorldsDepthHaveTheFrameBoundAgain)
{
    const std::vector<ConsoleBatch> batches = {
        record(BatchKind::draw, 1, {0, 0, 320, 240}), record(BatchKind::ground, 1, {0, 0, 320, 240}, 0),
        record(BatchKind::draw, 3, {0, 0, 320, 240}), record(BatchKind::draw, 4, {0, 0, 320, 240})};
    FrameWalk::Start start;
    start.worldOrder = 1;
    start.world = {0, 0, 320, 240};
    StepLog steps;
    FrameWalk walk;
    walk.run(batches, start, steps);
    EXPECT_EQ(steps.log,
              (std::vector<std::string>{"draw 0", "models", "trails", "motion", "bound again", "draw 2", "draw 3"}));

    // Nothing to bind again when the depth was not drawn, or when the world is finished
    // into a picture of its own (its finishing binds the frame).
    StepLog undrawn;
    undrawn.motionDrawn = false;
    walk.run(batches, start, undrawn);
    EXPECT_EQ(undrawn.log, (std::vector<std::string>{"draw 0", "models", "trails", "motion", "draw 2", "draw 3"}));
    start.ownPicture = true;
    start.radiance = true;
    StepLog picture;
    walk.run(batches, start, picture);
    EXPECT_EQ(picture.log,
              (std::vector<std::string>{"draw 0", "models", "trails", "motion", "world in mirror", "draw 2", "draw 3",
                                        "again into the picture 2", "again into the picture 3"}));
}

// After the world is finished, each plain record over it is drawn into the mirror and again
// into the picture. The picture's draws are held so that the mirror's run together, until a
// record comes whose draw reads what the draws before it left, or one not drawn at all.
TEST(D3D12FrameWalkTest, PlainRecordsOverTheWorldDrawIntoThePictureInRuns)
{
    enum class Breaks { none, heldPicture, depthCleared, upload, ground };
    struct Case {
        const char* name;
        Breaks third;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a run of plain draws",
         Breaks::none,
         {"draw 1", "draw 2", "draw 3", "draw 4", "again into the picture 1", "again into the picture 2",
          "again into the picture 3", "again into the picture 4"}},
        {"a draw reading a held picture",
         Breaks::heldPicture,
         {"draw 1", "draw 2", "again into the picture 1", "again into the picture 2", "draw 3",
          "again into the picture 3", "draw 4", "again into the picture 4"}},
        {"a draw clearing the depth first",
         Breaks::depthCleared,
         {"draw 1", "draw 2", "again into the picture 1", "again into the picture 2", "draw 3",
          "again into the picture 3", "draw 4", "again into the picture 4"}},
        {"an upload",
         Breaks::upload,
         {"draw 1", "draw 2", "again into the picture 1", "again into the picture 2", "draw 3",
          "again into the picture 3", "draw 4", "again into the picture 4"}},
        {"a batch not drawn",
         Breaks::ground,
         {"draw 1", "draw 2", "again into the picture 1", "again into the picture 2", "draw 4",
          "again into the picture 4"}},
    };
    const LedgerRect world{0, 0, 320, 240};
    for (const Case& c : cases) {
        std::vector<ConsoleBatch> batches = {
            record(BatchKind::marker, 1, world, 0), record(BatchKind::draw, 2, {10, 10, 20, 20}),
            record(BatchKind::draw, 2, {30, 10, 40, 20}), record(BatchKind::draw, 2, {50, 10, 60, 20}),
            record(BatchKind::draw, 2, {70, 10, 80, 20})};
        ConsoleBatch& third = batches[3];
        if (c.third == Breaks::heldPicture)
            third.feedbackSource.known = true;
        else if (c.third == Breaks::depthCleared)
            third.clearDepthBefore = 1;
        else if (c.third == Breaks::upload)
            third = record(BatchKind::upload, 2, {50, 10, 60, 20});
        else if (c.third == Breaks::ground)
            third = record(BatchKind::ground, 2, world, 0);
        FrameWalk::Start start;
        start.ownPicture = true;
        start.plain = true;
        start.worldOrder = 1;
        start.world = world;
        StepLog steps;
        FrameWalk walk;
        walk.run(batches, start, steps);
        std::vector<std::string> expected = {"models", "trails", "motion", "picture in mirror"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(steps.log, expected) << c.name;
    }
}

} // namespace
} // namespace qv
