// The frame's picture of its own over frames drawn into two buffers of video memory, with
// copies and overwrites: the ledger's ids, the slots, the display's plan and the maps.
#include "render/frame/scene_resolve.h"
#include "render/frame/sun_post_frame.h"
#include "render/frame/world_frames.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using test::kBufferA;
using test::kBufferB;
using test::RecordingTargets;
using test::worldFrame;

class ScenePictureTest : public ::testing::Test {
protected:
    ScenePictureTest()
    {
        options_.terrainMode = TerrainMode::modern;
        scene_.options = &options_;
        scene_.pictureAsk.asked = true;
    }

    // A frame drawing the modern world into the buffer, shown at the other; at its end the
    // backend records the slot it drew into.
    PictureResult drawFrame(const LedgerRect& buffer, uint64_t hostFrame)
    {
        PictureInput input = worldFrame(buffer);
        input.internalScale = 2;
        input.displayRect = buffer == kBufferA ? kBufferB : kBufferA;
        input.hostFrame = hostFrame;
        const PictureResult result = scene_.preparePicture(input, targets_);
        if (const int32_t s = scene_.pictures.current; s >= 0) {
            scene_.pictures.slots[size_t(s)] = {buffer, scene_.picturePlan.map, hostFrame};
            scene_.pictures.setSlot(scene_.ledger.currentPicture, s);
        }
        return result;
    }

    DisplayPlan show(const LedgerRect& display, uint32_t pictureHeight)
    {
        DisplayRequest request;
        request.display = display;
        request.windowWidth = 1920;
        request.windowHeight = 1080;
        request.pictureHeight = pictureHeight;
        return scene_.pictures.planDisplay(request);
    }

    RendererOptions options_;
    SceneResolve scene_;
    RecordingTargets targets_;
};

TEST_F(ScenePictureTest, TwoBuffersWithCopiesAndOverwrites)
{
    const PictureResult first = drawFrame(kBufferA, 100);
    EXPECT_EQ(first.kind, PictureKind::modern);
    EXPECT_TRUE(first.plan.granted);
    EXPECT_EQ(scene_.ledger.currentPicture, 1u);
    EXPECT_EQ(scene_.ledger.currentWorld, 1u);
    EXPECT_EQ(scene_.pictures.current, 0);
    drawFrame(kBufferB, 101);
    EXPECT_EQ(scene_.ledger.currentPicture, 2u);
    EXPECT_EQ(scene_.pictures.current, 1);
    EXPECT_EQ(targets_.slots, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(targets_.sizes.back().width, 640u);

    // Shown at 1920 x 1080: a picture 480 high steps the height to 960; a full one keeps
    // the 4:3 rectangle. The slot is sampled whole.
    const DisplayPlan stepped = show(kBufferA, 480);
    EXPECT_EQ(stepped.slot, 0);
    EXPECT_EQ(stepped.chosen, (DisplayFit::Rect{320, 60, 1280, 960}));
    EXPECT_EQ(stepped.source[2], 1024.0f);
    const DisplayPlan full = show(kBufferB, 1080);
    EXPECT_EQ(full.slot, 1);
    EXPECT_EQ(full.chosen, (DisplayFit::Rect{240, 0, 1440, 1080}));

    // Slot 1's picture carried onto the plane: its rows 256 lower in the console.
    DisplayMap plane;
    plane.scaleX = plane.scaleY = 2.0f;
    plane.targetWidth = 2048;
    plane.targetHeight = 1024;
    const PictureTransform carried = displayMapTransform({}, scene_.pictures.slots[1].map, plane);
    EXPECT_EQ(carried.scaleX, 1.0f);
    EXPECT_EQ(carried.offsetX, 0.0f);
    EXPECT_EQ(carried.offsetY, 512.0f);

    // The title copies buffer A to a third place; the copy is a frame of its own that keeps
    // A's world, and a frame drawn there then needs a third picture: slot 0, the older, goes.
    const LedgerRect third{320, 0, 640, 240};
    scene_.ledger.pictures.note(third, 0); // the console drew there before
    EXPECT_EQ(scene_.ledger.copyWhole(kBufferA, third, 102), 3u);
    EXPECT_EQ(scene_.ledger.worlds.idFor(third), 1u);
    drawFrame({320, 256, 640, 496}, 103);
    EXPECT_EQ(scene_.ledger.currentPicture, 4u);
    EXPECT_EQ(scene_.pictures.current, 0);
    EXPECT_EQ(scene_.pictures.counts.evicted, 1u);
    EXPECT_EQ(scene_.pictures.evicted, (std::vector<std::pair<uint64_t, uint8_t>>{{1, 1}}));

    // Buffer A still holds frame 1 in the ledger, but its picture is gone: shown from video
    // memory, and counted.
    const DisplayPlan evicted = show(kBufferA, 1080);
    EXPECT_EQ(evicted.slot, -1);
    EXPECT_EQ(evicted.source[0], 0.0f);
    EXPECT_EQ(evicted.source[2], 320.0f);
    EXPECT_EQ(scene_.pictures.counts.evictedPresents, 1u);

    // A fill over most of buffer B drops its picture; the display shows video memory there.
    const size_t dropped = scene_.ledger.pictures.dropOverwritten({0, 256, 320, 400}, false);
    scene_.ledger.counts.picturesReplaced += dropped;
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(show(kBufferB, 1080).slot, -1);
    EXPECT_EQ(scene_.pictures.counts.evictedPresents, 1u);
}

TEST_F(ScenePictureTest, ACopyOfAWholePictureCarriesItToTheOtherSlot)
{
    scene_.frameSunBody = {true, 160, 40, 1};
    drawFrame(kBufferA, 100);
    drawFrame(kBufferB, 101);
    const LedgerRect third{320, 0, 640, 240};
    scene_.ledger.pictures.note(third, 0); // the console drew there before

    // Not while the frame draws a picture of its own.
    EXPECT_FALSE(scene_.followCopy(kBufferA, third, 102, targets_));
    // A frame drawing neither picture nor world: the copy is recorded and carried.
    PictureInput quiet;
    quiet.hostFrame = 102;
    EXPECT_EQ(scene_.preparePicture(quiet, targets_).kind, PictureKind::none);
    EXPECT_TRUE(scene_.followCopy(kBufferA, third, 102, targets_));
    EXPECT_EQ(targets_.copies, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(scene_.pictures.counts.evicted, 1u); // buffer B's picture made room
    EXPECT_EQ(scene_.pictures.counts.carried, 1u);
    EXPECT_EQ(scene_.ledger.pictures.idFor(third), 3u);
    EXPECT_EQ(scene_.ledger.worlds.idFor(third), 1u);
    EXPECT_EQ(scene_.pictures.classifyRect(third), 1);
    EXPECT_EQ(scene_.pictures.slots[1].stamp, 102u);
    EXPECT_EQ(scene_.feedback.pictures.size(), 0u); // the title names no pictures a sprite reads
    // The copy on show shows its picture's sun where the copy put it.
    const SunBodyRecord& sun = displayedSunBody(scene_, third);
    EXPECT_TRUE(sun.drawn);
    EXPECT_EQ(sun.x, 480.0f);
    EXPECT_EQ(sun.y, 40.0f);

    // The carried map shows the copy's columns: a pixel of it lands 640 target pixels right
    // of where the original's did on the plane.
    DisplayMap plane;
    plane.scaleX = plane.scaleY = 2.0f;
    plane.targetWidth = 2048;
    plane.targetHeight = 1024;
    EXPECT_EQ(displayMapTransform({}, scene_.pictures.slots[1].map, plane).offsetX, 640.0f);
    EXPECT_EQ(displayMapTransform({}, scene_.pictures.slots[0].map, plane).offsetX, 0.0f);

    // A copy the backend cannot make is recorded but shown from video memory.
    targets_.copyError = "no room";
    scene_.ledger.pictures.note({640, 0, 960, 240}, 0);
    EXPECT_TRUE(scene_.followCopy(third, {640, 0, 960, 240}, 103, targets_));
    EXPECT_EQ(scene_.pictures.classifyRect({640, 0, 960, 240}), -1);
    EXPECT_EQ(scene_.pictures.counts.carried, 1u);
}

TEST_F(ScenePictureTest, AFrameWithoutWorldContinuesItsPicture)
{
    drawFrame(kBufferA, 100);
    PictureInput overlay;
    overlay.worldRect = kBufferA;
    overlay.hasWorldRect = overlay.hasBatches = overlay.drawsIntoPicture = true;
    overlay.displayRect = kBufferA;
    overlay.hostFrame = 101;
    const PictureResult result = scene_.preparePicture(overlay, targets_);
    EXPECT_EQ(result.kind, PictureKind::continued);
    EXPECT_EQ(result.plan.slot, 0);
    EXPECT_EQ(scene_.pictures.current, 0);
    EXPECT_EQ(scene_.pictures.counts.continued, 1u);
    EXPECT_EQ(result.worldOnDisplay, 1u);
    // The overlay is a frame of its own over buffer A, its picture drawn on in the same slot.
    EXPECT_EQ(scene_.ledger.currentPicture, 2u);
    EXPECT_EQ(scene_.ledger.currentWorld, 0u);
    EXPECT_EQ(targets_.slots, (std::vector<unsigned>{0}));
}

TEST_F(ScenePictureTest, APreparedPictureCommitsTheFramesEntriesAndLabelsItsRecord)
{
    // Two entries under one key and a third: two keys, one commit; none pending, no commit.
    const FrameEntries::Entry entry{1, 2, 3, 4, 5, 6, 7, 8};
    scene_.frameEntries.pending = {entry, entry, {8, 7, 6, 5, 4, 3, 2, 1}};
    scene_.pictureRecords.records = {{4, 0}, {5, 0}};
    scene_.pictureRecords.built = scene_.pictureRecords.drawn = 5;
    drawFrame(kBufferA, 100);
    EXPECT_TRUE(scene_.frameEntries.pending.empty());
    EXPECT_EQ(scene_.frameEntries.committed.size(), 2u);
    EXPECT_EQ(scene_.frameEntries.newKeys, 2u);
    EXPECT_EQ(scene_.frameEntries.commits, 1u);
    EXPECT_EQ(scene_.frameEntries.committed.count(FrameEntries::keyOf(entry)), 1u);
    // The newest record is the frame's own: it takes the picture's id.
    EXPECT_EQ(scene_.pictureRecords.records[1].picture, scene_.ledger.currentPicture);
    EXPECT_EQ(scene_.pictureRecords.records[0].picture, 0u);

    // The frame drawn is not the one last built, or the newest record is of another frame.
    scene_.pictureRecords.drawn = 6;
    drawFrame(kBufferB, 101);
    EXPECT_EQ(scene_.pictureRecords.records[1].picture, 1u);
    scene_.pictureRecords.built = 6;
    drawFrame(kBufferA, 102);
    EXPECT_EQ(scene_.pictureRecords.records[1].picture, 1u);
    EXPECT_EQ(scene_.frameEntries.commits, 1u);
}

TEST_F(ScenePictureTest, RefusedTargetsTakeTheAskBack)
{
    struct Case {
        const char* name;
        const char* mainError;
        const char* slotError;
        const char* reason;
    };
    const Case cases[] = {
        {"no main target", "out of memory", nullptr, "no targets for the frame's picture: out of memory"},
        {"no main target, no text", "", nullptr, "no targets for the frame's picture"},
        {"no slot target", nullptr, "the slot is busy", "the slot is busy"},
        {"no slot target, no text", nullptr, "", "no slot for the frame's picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneResolve scene;
        scene.options = &options_;
        scene.pictureAsk.asked = true;
        targets_.mainError = c.mainError;
        targets_.slotError = c.slotError;
        const PictureResult result = scene.preparePicture(worldFrame(kBufferA), targets_);
        EXPECT_EQ(result.kind, PictureKind::none);
        EXPECT_FALSE(scene.picturePlan.hasPicture);
        EXPECT_EQ(scene.pictures.current, -1);
        EXPECT_FALSE(scene.pictureAsk.granted);
        EXPECT_EQ(scene.pictureAsk.reason, c.reason);
        EXPECT_EQ(scene.pictureAsk.refusals, 1u);
        EXPECT_EQ(scene.pictureAsk.grantedFrames, 0u);
    }
}

} // namespace
} // namespace qv
