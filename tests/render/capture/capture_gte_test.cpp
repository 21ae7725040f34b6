#include <gtest/gtest.h>

#include <memory>

#include "console/cpu_context.h"
#include "console/lifted_capture.h"
#include "console/lifted_ops.h"
#include "console/system.h"
#include "core/capture_record.h"
#include "core/game_camera.h"
#include "core/title_module.h"
#include "core/title_object.h"
#include "core/world_block.h"
#include "render/capture/scene_capture.h"

namespace {

constexpr uint32_t rtps = 0x00080001, rtpt = 0x00080030, dpcs = 0x00080010, ncs = 0x00080C1E;
constexpr uint32_t codeBase = 0x80012000;

uint32_t pair(int16_t low, int16_t high)
{
    return uint16_t(low) | uint32_t(uint16_t(high)) << 16;
}

// A machine with its capture attached, and a lifted-code context on it.
class CaptureGteTest : public ::testing::Test {
protected:
    CaptureGteTest()
    {
        machine->attachCapture(capture);
        qv::rec::initCpuContext(ctx);
        ctx.bus = &machine->bus;
        ctx.gte = &machine->cpu.gte;
    }

    // What a lifted function of the title would do to set up its camera: identity
    // rotation, the object 1000 units ahead, projection distance 1000, a depth cue.
    void setUpTransform(int32_t z)
    {
        using namespace qv::rec;
        gteWriteControl(ctx, codeBase + 0x00, 0, 0x1000);
        gteWriteControl(ctx, codeBase + 0x04, 1, 0);
        gteWriteControl(ctx, codeBase + 0x08, 2, 0x1000);
        gteWriteControl(ctx, codeBase + 0x0C, 3, 0);
        gteWriteControl(ctx, codeBase + 0x10, 4, 0x1000);
        gteWriteControl(ctx, codeBase + 0x14, 5, 0);
        gteWriteControl(ctx, codeBase + 0x18, 6, 0);
        gteWriteControl(ctx, codeBase + 0x1C, 7, uint32_t(z));
        gteWriteControl(ctx, codeBase + 0x20, 26, 1000);
        gteWriteControl(ctx, codeBase + 0x24, 27, uint32_t(-100));
        gteWriteControl(ctx, codeBase + 0x28, 28, 0x1400000);
        gteWriteControl(ctx, codeBase + 0x2C, 21, 0x800);
        gteWriteControl(ctx, codeBase + 0x30, 22, 0x400);
        gteWriteControl(ctx, codeBase + 0x34, 23, 0x200);
    }
    void setVertices(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
    {
        qv::Gte& gte = machine->cpu.gte;
        gte.writeData(0, pair(x0, y0));
        gte.writeData(1, 0);
        gte.writeData(2, pair(x1, y1));
        gte.writeData(3, 0);
        gte.writeData(4, pair(x2, y2));
        gte.writeData(5, 0);
    }
    void sendPacket(uint32_t address, uint32_t words)
    {
        machine->bus.write32(0x1F8010A0, address);
        machine->bus.write32(0x1F8010A4, 1u << 16 | words);
        machine->bus.write32(0x1F8010A8, 0x01000201);
    }

    std::unique_ptr<qv::SceneCapture> owned = std::make_unique<qv::SceneCapture>();
    qv::SceneCapture& capture = *owned;
    std::unique_ptr<qv::System> machine = std::make_unique<qv::System>();
    qv::rec::CpuContext ctx{};
};

} // namespace

TEST_F(CaptureGteTest, TransformsVerticesAndDepthCuesOfOneFrame)
{
    using namespace qv::rec;
    setUpTransform(1000);
    setVertices(10, 20, 30, 40, 50, 60);
    gteCommand(ctx, codeBase + 0x40, rtpt);
    setVertices(70, 80, 90, 100, 110, 120);
    gteCommand(ctx, codeBase + 0x44, rtpt);         // no control write between: same transform
    gteWriteControl(ctx, codeBase + 0x48, 26, 900); // H alone starts a new one
    gteCommand(ctx, codeBase + 0x4C, rtps);
    machine->cpu.gte.writeData(6, 0x30406080); // RGBC
    gteCommand(ctx, codeBase + 0x50, dpcs);

    const qv::CaptureFrame& frame = capture.frames[0];
    ASSERT_EQ(frame.transforms.size(), 2u);
    ASSERT_EQ(frame.vertices.size(), 7u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(frame.vertices[i].transform, 0u);
    EXPECT_EQ(frame.vertices[6].transform, 1u);
    EXPECT_EQ(frame.vertices[1].sx, 30);
    EXPECT_EQ(frame.vertices[1].sy, 40);
    EXPECT_EQ(frame.vertices[1].sz, 1000);
    EXPECT_EQ(frame.vertices[3].pc, codeBase + 0x44);
    EXPECT_EQ(frame.vertices[5].serial, 5u);
    const qv::CaptureTransform& first = frame.transforms[0];
    EXPECT_EQ(first.rotation[0], 0x1000);
    EXPECT_EQ(first.translation[2], 1000);
    EXPECT_EQ(first.h, 1000);
    EXPECT_EQ(first.rotationPc, codeBase + 0x10);
    EXPECT_EQ(first.translationPc, codeBase + 0x1C);
    EXPECT_EQ(first.firstVertex[0], 10);
    EXPECT_EQ(frame.transforms[1].h, 900);
    EXPECT_EQ(frame.transforms[1].rotationPc, codeBase + 0x10);

    // RTPS's own depth cue only sets IR0; DPCS is the event.
    ASSERT_EQ(frame.cues.size(), 1u);
    const qv::CaptureCue& cue = frame.cues[0];
    EXPECT_EQ(cue.vertexSerial, 7u);
    EXPECT_FLOAT_EQ(cue.input[0], 0x80);
    EXPECT_EQ(cue.farColour[0], 0x800);
    const uint32_t rgb2 = machine->cpu.gte.readData(22);
    EXPECT_EQ(cue.output[0], rgb2 & 0xFF);
    EXPECT_EQ(capture.gteTag(22), frame.firstCueTag | 0x80000000u);
    EXPECT_EQ(frame.cueHistory.events, 1u);
    EXPECT_EQ(frame.cueHistory.setups[0].uses, 1u);
    EXPECT_EQ(frame.cueHistory.setups[0].h, 900u);
    EXPECT_EQ(capture.locateTag(capture.gteTag(14)), qv::locate(0, 6));
}

TEST_F(CaptureGteTest, DepthCueSetupsReplaceTheLeastUsed)
{
    using namespace qv::rec;
    setUpTransform(1000);
    for (int law = 0; law < 16; ++law) {
        gteWriteControl(ctx, codeBase, 28, uint32_t(law));
        for (int use = 0; use <= (law == 3 || law == 5 ? 0 : 1); ++use)
            gteCommand(ctx, codeBase, dpcs);
    }
    gteWriteControl(ctx, codeBase, 28, 99);
    gteCommand(ctx, codeBase, dpcs);
    const qv::DepthCueHistory& history = capture.frames[0].cueHistory;
    EXPECT_EQ(history.setups[3].dqb, 99);
    EXPECT_EQ(history.setups[3].uses, 2u); // the replaced row's count plus one
    EXPECT_EQ(history.setups[5].dqb, 5);
    EXPECT_EQ(history.evictedUses, 1u);
    EXPECT_EQ(history.events, 31u);
}

TEST_F(CaptureGteTest, LightSetupsGoToTheTransformOrWait)
{
    using namespace qv::rec;
    setUpTransform(1000);
    gteWriteControl(ctx, codeBase, 8, 0x1000); // light matrix
    gteCommand(ctx, codeBase, ncs);            // before any transform: waits
    EXPECT_EQ(capture.frames[0].pendingLightingCount, 1u);
    setVertices(1, 1, 2, 2, 3, 3);
    gteCommand(ctx, codeBase, rtpt);
    const qv::CaptureTransform& t = capture.frames[0].transforms[0];
    EXPECT_EQ(t.lighting.set, 1);
    EXPECT_EQ(t.lighting.light[0], 0x1000);
    EXPECT_FALSE(capture.frames[0].pendingLighting.set);

    machine->cpu.gte.writeData(6, 0x00FFFFFF); // other material: NCS uses none
    gteCommand(ctx, codeBase, ncs);
    gteWriteControl(ctx, codeBase, 13, 5); // back colour
    // Not a transform register: the transform stays and sees the difference.
    gteCommand(ctx, codeBase, ncs);
    const qv::LightingBlock& block = capture.frames[0].transforms[0].lighting;
    EXPECT_EQ(block.uses, 3u);
    EXPECT_EQ(block.differing, 1u);
    EXPECT_EQ(block.differences, 4);
}

// The lifted code projects a triangle, stores its screen words and depth-cued colour
// into a GPU packet with their tags, and sends the packet by DMA: the polygon is linked
// by its tags. A second packet written without tags is linked by coordinates.
TEST_F(CaptureGteTest, PolygonsLinkedByTagsAndByCoordinates)
{
    using namespace qv::rec;
    setUpTransform(1000);
    setVertices(10, 20, 30, 40, 50, 60);
    gteCommand(ctx, codeBase + 0x40, rtpt);
    machine->cpu.gte.writeData(6, 0x20406080); // RGBC: its code byte is the GP0 opcode
    gteCommand(ctx, codeBase + 0x44, dpcs);

    const uint32_t packet = 0x80030000;
    gteStoreWord(ctx, codeBase + 0x48, 22, packet);     // flat triangle: colour
    gteStoreWord(ctx, codeBase + 0x4C, 12, packet + 4); // SXY0
    gteStoreWord(ctx, codeBase + 0x50, 13, packet + 8); // SXY1
    gteMoveFrom(ctx, 14, 8);                            // SXY2 through t0
    storeWordTagged(ctx, codeBase + 0x54, packet + 12, 8);
    EXPECT_EQ(capture.lastWriter(packet + 12), codeBase + 0x54);
    sendPacket(packet, 4);

    ASSERT_EQ(capture.links.size(), 1u);
    const qv::CaptureLink& tagged = capture.links[0];
    EXPECT_EQ(tagged.linked, 1);
    EXPECT_EQ(tagged.taggedMask, 7);
    EXPECT_EQ(tagged.matched, 7);
    EXPECT_EQ(tagged.depth, 0);
    EXPECT_EQ(tagged.spread, 2);
    EXPECT_EQ(tagged.chosen[2], qv::locate(0, 2));
    EXPECT_EQ(tagged.cueTagged, 7); // a flat triangle: one colour word for all three
    EXPECT_EQ(tagged.cueRecords[0], qv::locate(0, 0));
    EXPECT_EQ(tagged.sources[1], (packet + 8) & 0x1FFFFC);

    // The same screen words rewritten by plain stores: no tags, found by coordinates.
    const uint32_t second = 0x80031000;
    for (uint32_t i = 0; i < 4; ++i) {
        ctx.r[9] = machine->bus.read32(packet + 4 * i);
        ctx.loadTags[9] = 0;
        storeWordTagged(ctx, codeBase + 0x80, second + 4 * i, 9);
    }
    capture.endFrame({}); // the records are a frame old now
    sendPacket(second, 4);
    ASSERT_EQ(capture.links.size(), 1u);
    const qv::CaptureLink& byCoords = capture.links[0];
    EXPECT_EQ(byCoords.linked, 0);
    EXPECT_EQ(byCoords.taggedMask, 0);
    EXPECT_EQ(byCoords.matched, 7);
    EXPECT_EQ(byCoords.ambiguous, 0);
    EXPECT_EQ(byCoords.depth, 1);
    EXPECT_EQ(byCoords.spread, 2);
    EXPECT_EQ(byCoords.coordRecords[1], qv::locate(1, 1));
    EXPECT_EQ(byCoords.writers[2], codeBase + 0x80);
    EXPECT_EQ(byCoords.cueTagged, 0);
}

namespace {

// A title that draws its object with a translation 1000 ahead, whatever the rest: a new
// object for the first such transform, the same one for the next, none for any other.
class OneObjectTitle : public qv::TitleModule {
public:
    void carModel(const qv::Bus&, const qv::CapturedTransform& transform, qv::CarModelAnswer& out) override
    {
        asked.push_back(transform.translation[2]);
        if (transform.translation[2] != 1000)
            return;
        out.kind = seen ? 2 : 1;
        out.object.id = 5;
        out.object.modelKey = 0x10;
        seen = true;
    }
    // Its world: a station on the object and a body, the body moved one unit a frame.
    bool worldBlock(const qv::Bus&, qv::WorldBlock& out) override
    {
        ++worldAsked;
        out.present = true;
        out.stations = {{5, 1, 0}};
        qv::StoreBody& body = out.bodies.emplace_back();
        body.number = 2;
        body.owner = 5;
        body.key = 0x90;
        body.position[0] = double(worldAsked);
        return true;
    }
    std::vector<int32_t> asked;
    bool seen = false;
    int worldAsked = 0;
};

// A title that reads its camera for every transform but the one 2000 ahead, and names one
// further part of each new object; the camera it reads is vouched for when `fromGame`.
class CameraAndPartsTitle : public OneObjectTitle {
public:
    bool gameCamera(const qv::Bus&, qv::WorldCameraAnswer& answer) override
    {
        ++cameraAsks;
        if (refuse)
            return false;
        const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
        std::copy(std::begin(turned), std::end(turned), answer.rotation);
        answer.hasRotation = true;
        answer.position[0] = 7;
        answer.hasPosition = true;
        answer.fromGame = fromGame;
        return true;
    }
    bool carParts(const qv::Bus&, const qv::CapturedTransform& transform, const qv::CarModelAnswer& answer,
                  std::vector<qv::TextureSample>& parts) override
    {
        firstVertex = transform.firstVertex[0];
        parts.resize(2); // left for the capture to empty when false
        if (answer.object.id != 5)
            return false;
        parts.resize(1);
        parts[0].count = 6;
        return true;
    }
    int16_t firstVertex = 0;
    int cameraAsks = 0;
    bool refuse = false;
    bool fromGame = true;
};

// A title that rebuilds its camera and gives both readings and a list, counting its asks;
// rebuilt says whether the camera it answers for was rebuilt.
class FrameReadingsTitle : public qv::TitleModule {
public:
    bool readCamera(const qv::Bus&, qv::CameraRebuild& out, uint32_t) override
    {
        ++cameraAsks;
        out.rebuilt = rebuilt;
        out.reason = rebuilt ? "" : "the car is not on the course";
        out.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
        out.eye = {1, 2, 3};
        out.pitchOffset = 0.5f;
        out.yawOffset = -0.25f;
        out.rollOffset = 2.0f;
        return true;
    }
    bool captureFlagA(const qv::Bus&, qv::CaptureRecord& record) override
    {
        record.entries[3].first = 7;
        return true;
    }
    bool captureList(const qv::Bus&, std::vector<uint32_t>& out) override
    {
        out = {4, 5};
        return true;
    }
    int cameraAsks = 0;
    bool rebuilt = true;
};

} // namespace

// At a frame's first transform the capture asks the title for its further readings and the
// camera it rebuilt, once, and keeps them with the frame; a title that rebuilds none leaves
// the camera asked but not rebuilt, with its reason, and a title with no answers leaves
// nothing read.
TEST_F(CaptureGteTest, TheFramesFirstTransformAsksForTheTitlesReadingsAndCamera)
{
    using namespace qv::rec;
    FrameReadingsTitle title;
    capture.title = &title;
    setUpTransform(1000);
    setVertices(10, 20, 30, 40, 50, 60);
    gteCommand(ctx, codeBase + 0x40, rtpt);
    gteWriteControl(ctx, codeBase + 0x44, 7, 2000);
    gteCommand(ctx, codeBase + 0x48, rtps);
    EXPECT_EQ(title.cameraAsks, 1);
    const qv::CaptureFrame& frame = capture.frames[0];
    ASSERT_EQ(frame.transforms.size(), 2u);
    const qv::RebuiltCamera& camera = frame.rebuiltCamera;
    EXPECT_TRUE(camera.asked);
    EXPECT_TRUE(camera.rebuilt);
    EXPECT_EQ(camera.rotation[2], 1.0f);
    EXPECT_EQ(camera.rotation[6], -1.0f);
    EXPECT_EQ((std::vector<float>(camera.position, camera.position + 3)), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ((std::vector<float>(camera.corrections, camera.corrections + 3)),
              (std::vector<float>{0.5f, -0.25f, 2.0f}));
    EXPECT_TRUE(frame.readings.hasFirst);
    EXPECT_EQ(frame.readings.first.entries[3].first, 7u);
    EXPECT_EQ(frame.readings.first.entries[0].second, -1) << "the rest as made";
    EXPECT_FALSE(frame.readings.hasSecond);
    EXPECT_TRUE(frame.readings.hasList);
    EXPECT_EQ(frame.readings.list, (std::vector<uint32_t>{4, 5}));

    capture.endFrame({});
    EXPECT_TRUE(capture.frames[1].rebuiltCamera.rebuilt) << "kept with its frame";
    EXPECT_FALSE(capture.frames[0].rebuiltCamera.asked);
    title.rebuilt = false;
    gteCommand(ctx, codeBase + 0x4C, rtps);
    EXPECT_EQ(title.cameraAsks, 2);
    EXPECT_TRUE(capture.frames[0].rebuiltCamera.asked);
    EXPECT_FALSE(capture.frames[0].rebuiltCamera.rebuilt);
    EXPECT_EQ(capture.frames[0].rebuiltCamera.reason, "the car is not on the course");
    EXPECT_EQ(capture.frames[0].rebuiltCamera.position[0], 0.0f) << "no camera kept";

    qv::TitleModule silent;
    capture.title = &silent;
    capture.endFrame({});
    gteCommand(ctx, codeBase + 0x50, rtps);
    EXPECT_TRUE(capture.frames[0].rebuiltCamera.asked);
    EXPECT_FALSE(capture.frames[0].rebuiltCamera.rebuilt);
    EXPECT_FALSE(capture.frames[0].readings.hasFirst);
    EXPECT_FALSE(capture.frames[0].readings.hasList);
    EXPECT_TRUE(capture.frames[0].readings.list.empty());
}

// Each new transform carries the title's own camera as the title read it, and a new object
// the further parts the title names for it (none when the title says nothing).
TEST_F(CaptureGteTest, EachNewTransformCarriesTheTitlesCameraAndANewObjectItsParts)
{
    using namespace qv::rec;
    CameraAndPartsTitle title;
    capture.title = &title;
    setUpTransform(1000);
    setVertices(10, 20, 30, 40, 50, 60);
    gteCommand(ctx, codeBase + 0x40, rtpt);
    title.fromGame = false;
    gteWriteControl(ctx, codeBase + 0x44, 6, 0);
    gteCommand(ctx, codeBase + 0x48, rtps);
    title.refuse = true;
    gteWriteControl(ctx, codeBase + 0x4C, 7, 2000);
    gteCommand(ctx, codeBase + 0x50, rtps);

    const qv::CaptureFrame& frame = capture.frames[0];
    EXPECT_EQ(title.cameraAsks, 3);
    ASSERT_EQ(frame.transforms.size(), 3u);
    const qv::CaptureTransform& first = frame.transforms[0];
    EXPECT_EQ(std::vector<float>(first.titleRotation, first.titleRotation + 9),
              (std::vector<float>{0, 0, 1, 0, 1, 0, -1, 0, 0}));
    EXPECT_EQ(first.titlePosition[0], 7.0f);
    EXPECT_TRUE(first.hasTitleRotation && first.hasTitlePosition && first.titleUsable);
    EXPECT_TRUE(first.carriesTitleCamera());
    EXPECT_TRUE(frame.transforms[1].hasTitleRotation);
    EXPECT_FALSE(frame.transforms[1].carriesTitleCamera()) << "read, but not vouched for";
    EXPECT_FALSE(frame.transforms[2].hasTitleRotation || frame.transforms[2].hasTitlePosition);

    ASSERT_EQ(frame.objects.size(), 1u);
    ASSERT_EQ(frame.objects[0].fartherFaces.size(), 1u);
    EXPECT_EQ(frame.objects[0].fartherFaces[0].count, 6u);
    EXPECT_EQ(title.firstVertex, 10) << "the title is shown the first vertex drawn with the transform";
    capture.endFrame({});
    EXPECT_EQ(capture.frames[1].objects.at(0).fartherFaces.size(), 1u);
    EXPECT_TRUE(capture.frames[0].objects.empty());
}

// Each new transform asks the title about the object it draws: the object it names is kept
// with the frame and the transform points at it, the next transform of the same object
// takes its index, and a transform of no object points at none.
TEST_F(CaptureGteTest, EachNewTransformTakesTheObjectTheTitleNames)
{
    using namespace qv::rec;
    OneObjectTitle title;
    capture.title = &title;
    setUpTransform(1000);
    setVertices(10, 20, 30, 40, 50, 60);
    gteCommand(ctx, codeBase + 0x40, rtpt);
    gteWriteControl(ctx, codeBase + 0x44, 6, 0); // the same object's translation again
    gteCommand(ctx, codeBase + 0x48, rtps);
    gteWriteControl(ctx, codeBase + 0x4C, 7, 2000);
    gteCommand(ctx, codeBase + 0x50, rtps);

    const qv::CaptureFrame& frame = capture.frames[0];
    EXPECT_EQ(title.asked, (std::vector<int32_t>{1000, 1000, 2000}));
    ASSERT_EQ(frame.transforms.size(), 3u);
    EXPECT_EQ(
        (std::vector<int32_t>{frame.transforms[0].object, frame.transforms[1].object, frame.transforms[2].object}),
        (std::vector<int32_t>{0, 0, -1}));
    ASSERT_EQ(frame.objects.size(), 1u);
    EXPECT_EQ(frame.objects[0].id, 5u);
    EXPECT_EQ(frame.objects[0].modelKey, 0x10u);
    EXPECT_EQ(frame.objects[0].transform, 0u);

    // The title's world block is asked once, at the frame's first transform.
    EXPECT_EQ(title.worldAsked, 1);
    EXPECT_TRUE(frame.hasWorld);
    ASSERT_EQ(frame.world.bodies.size(), 1u);
    EXPECT_EQ(frame.world.bodies[0].position[0], 1.0);
    ASSERT_EQ(frame.world.stations.size(), 1u);
    EXPECT_EQ(frame.world.stations[0].carrier, 5);

    // The frame's objects and world go with it into the kept frames; the next frame asks
    // for its own world at its first transform.
    capture.endFrame({});
    EXPECT_EQ(capture.frames[1].objects.size(), 1u);
    EXPECT_TRUE(capture.frames[1].hasWorld);
    EXPECT_TRUE(capture.frames[0].objects.empty());
    EXPECT_FALSE(capture.frames[0].hasWorld);
    EXPECT_TRUE(capture.frames[0].world.bodies.empty());
    gteCommand(ctx, codeBase + 0x54, rtps);
    EXPECT_EQ(title.worldAsked, 2);
    EXPECT_EQ(capture.frames[0].world.bodies.at(0).position[0], 2.0);
    EXPECT_EQ(capture.frames[1].world.bodies.at(0).position[0], 1.0);

    // A title that writes no world block leaves the frame without one.
    qv::TitleModule silent;
    capture.title = &silent;
    capture.endFrame({});
    gteCommand(ctx, codeBase + 0x58, rtps);
    EXPECT_FALSE(capture.frames[0].hasWorld);
    EXPECT_TRUE(capture.frames[0].world.bodies.empty());
}
