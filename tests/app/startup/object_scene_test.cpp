#include "app/startup/registry_catalogue.h"

#include "console/draw_cmd.h"
#include "core/title_module.h"
#include "model/model_asset.h"
#include "render/capture/scene_capture.h"
#include "render/frame/captured_vertices.h"
#include "render/frame/console_batch.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/model_resolver.h"
#include "render/scene/placement_fixtures.h"
#include "render/scene/title_object_records.h"
#include "render/sun/sun_draw_tally.h"

#include "app/startup/rover_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

constexpr uint32_t smokePart = 13;
constexpr uint32_t smokePc = 0x80012340;
constexpr uint32_t anchorPc = 0x80012350;

// Four levels of one box two model units across, hung from the root; a bay one unit above
// the root and a hook one unit below.
std::shared_ptr<ModelAsset> boxAsset()
{
    auto asset = std::make_shared<ModelAsset>();
    asset->nodes.resize(3);
    for (ModelAsset::NodeInfo& node : asset->nodes)
        node.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    asset->nodes[0].name = "root";
    asset->nodes[0].children = {1, 2};
    asset->nodes[1].name = "bay";
    asset->nodes[1].parent = 0;
    asset->nodes[1].local[13] = 1.0;
    asset->nodes[2].name = "hook";
    asset->nodes[2].parent = 0;
    asset->nodes[2].local[13] = -1.0;
    ModelAsset::Piece& piece = asset->pieces.emplace_back();
    piece.node = 0;
    for (int i = 0; i < 3; ++i) {
        piece.boxMin[i] = -1.0f;
        piece.boxMax[i] = 1.0f;
    }
    asset->levelCount = 4;
    return asset;
}

ModelPackages::Entry codePackage(const std::string& name)
{
    auto package = std::make_shared<ModelPackages::Package>();
    package->name = name;
    package->state = 1;
    package->hasDescription = true;
    package->asset = boxAsset();
    AircraftDescription& d = package->description;
    d.unitsPerMetre = 2.0f;
    if (name == "pack/rover") {
        d.origin[2] = 0.5f;
        d.controls = {{"gear", 0.0f, 1.0f, 0.0f}, {"lamp", 0.0f, 1.0f, 0.0f}};
    }
    if (name == "pack/drone") {
        d.controls = {{"throttle", 0.0f, 1.0f, 1.0f}};
        // An engine a metre behind that smokes, glows and lights; three sprays behind it
        // that lay a puff and a ribbon point every millimetre.
        AircraftDescription::Motor& engine = d.motors.emplace_back();
        engine.name = "engine";
        engine.position[2] = -1.0f;
        engine.control = "throttle";
        engine.puffSpacing = 0.25f;
        engine.puffSize[0] = engine.puffSize[1] = 1.0f;
        engine.puffLife[0] = engine.puffLife[1] = 10.0f;
        engine.flameLength = 0.5f;
        engine.flameColour[0] = 1.0f;
        engine.flameColour[1] = 0.5f;
        engine.lightColour[0] = engine.lightColour[1] = engine.lightColour[2] = 1.0f;
        engine.lightTime = 1.0f;
        engine.lightReach = 4.0f;
        for (int i = 0; i < 3; ++i) {
            AircraftDescription::Motor& spray = d.motors.emplace_back();
            spray.name = "spray";
            spray.position[2] = -2.0f - float(i);
            spray.control = "throttle";
            spray.puffSpacing = 0.0005f;
            spray.puffSize[0] = spray.puffSize[1] = 0.1f;
            spray.puffLife[0] = spray.puffLife[1] = 30.0f;
            spray.ribbonSpacing = 0.0005f;
            spray.ribbonWidth = 0.1f;
            spray.ribbonLife = 30.0f;
        }
    }
    return package;
}

// The title: the smoke's routine at smokeWriter wrote the smoke's draws and made the
// vertices at smokePc, and anchors its depth at anchorPc; it also names the smoke's draw.
constexpr uint32_t smokeWriter = 0x80020000;

class SmokeTitle : public TitleModule {
public:
    int routineKindAt(uint32_t writer) const override { return writer == smokeWriter ? int(smokePart) : 0; }
    int partOfDraw(const DrawCmd& command) override { return command.sequence == 9 ? int(smokePart) : 0; }
    int partOfVertex(uint32_t pc) const override { return pc == smokePc || pc == anchorPc ? int(smokePart) : 0; }
    uint32_t partAnchorPc(int part) const override { return part == int(smokePart) ? anchorPc : 0; }
};

// The same title as the lift reads it.
class SmokeVertices : public PartVertexSource {
public:
    int partOfVertex(uint32_t pc) const override { return pc == smokePc || pc == anchorPc ? int(smokePart) : 0; }
};

uint32_t addVertex(CaptureFrame& frame, int16_t sx, int16_t sy, uint16_t sz, uint32_t pc, uint32_t transform)
{
    CaptureVertex v;
    v.sx = sx;
    v.sy = sy;
    v.sz = sz;
    v.pc = pc;
    v.transform = transform;
    const uint32_t index = uint32_t(frame.vertices.size());
    frame.coordMap[uint32_t(uint16_t(sx)) | uint32_t(uint16_t(sy)) << 16].push_back(index);
    frame.vertices.push_back(v);
    return index;
}

TEST(ObjectSceneTest, TwoObjectsABodyAtAStationAndAnEffectSprite)
{
    ModelRegistry registry;
    readModelRegistry(registry, test::registryText, "pack", "models.txt", 0);
    registry.loaded = true;
    ASSERT_TRUE(registry.notes.empty()) << registry.notes[0];
    RegistryCatalogue catalogue(registry, codePackage);

    // The capture's kept frame: the rover's and the tug's transforms as the title drew them
    // through its camera at (5, 0, 0) looking along +z with a lens of 256, the rover lit by
    // the GTE; the rover's vertices, and the smoke's with its anchor.
    auto capture = std::make_unique<SceneCapture>();
    CaptureFrame& kept = capture->frames[1];
    kept.transforms = {test::cameraTransform(0, 400), test::cameraTransform(40, 200)};
    for (CaptureTransform& t : kept.transforms) {
        t.ofx = 160 << 16;
        t.ofy = 120 << 16;
        t.state = 1;
    }
    kept.transforms[0].object = 0;
    LightingBlock& light = kept.transforms[0].lighting;
    light.set = 1;
    light.light[0] = 4096; // the first light along the title's x
    light.lightColour[0] = light.lightColour[4] = light.lightColour[8] = 4096;
    light.material[0] = light.material[1] = light.material[2] = 128;
    light.command[0] = 0x13;
    light.uses = 12;
    const uint32_t roverVertex = addVertex(kept, 150, 110, 400, 0x80010000, 0);
    addVertex(kept, 152, 110, 400, 0x80010000, 0);
    const uint32_t anchor = addVertex(kept, 10, 10, 300, anchorPc, 1);
    const uint32_t smokeVertex = addVertex(kept, 100, 80, 700, smokePc, 1);
    CaptureLink roverLink;
    roverLink.command = 3;
    roverLink.linked = 1;
    roverLink.count = 2;
    roverLink.chosen[0] = roverVertex; // depth 1 is located as 0 in the top bits
    roverLink.chosen[1] = roverVertex + 1;
    CaptureLink smokeLink;
    smokeLink.command = 9;
    capture->lastLinks = {roverLink, smokeLink};
    std::vector<DrawCmd> draws(12);
    for (uint32_t i = 0; i < draws.size(); ++i)
        draws[i].sequence = i;
    // The untagged smoke sprite, drawn at its vertex's place.
    DrawCmd& sprite = draws[9];
    sprite.kind = DrawCmd::rectangle;
    sprite.vertexCount = 1;
    sprite.vertices[0] = {100, 80, 200, 100, 50, 0, 0};
    sprite.width = 8;
    sprite.height = 6;
    sprite.sourceAddress = 0x80100000;
    capture->recordStorePc(sprite.sourceAddress, smokeWriter);

    // Two objects, one the title could not vouch for, one of no entry, the drone's own.
    std::vector<TitleObject> objects = test::roverAndTug();
    objects[0].hasControlValues = 1;
    objects[0].namedValues = {{"gear", 0.75f}};
    objects.resize(5);
    objects[2].id = 12;
    objects[2].modelKey = 0x20;
    objects[2].unvouched = "its record moved while read";
    objects[3].id = 13;
    objects[3].modelKey = 0x55;
    objects[4].id = 14;
    objects[4].body = 4; // the drone, body 3
    WorldBlock world;
    world.present = true;
    // The bay is free for the drone; the pod hangs at the hook; the tail has no node, the
    // rover no ninth station, and the tug carries none.
    world.stations = {{7, 1, 0}, {7, 3, 1}, {7, 2, 1}, {7, 9, 0}, {9, 1, 0}};
    world.bodies = {test::droneAtBay()};

    SmokeTitle title;
    ModelResolver resolver;
    ModelResolver::Frame frame;
    frame.catalogue = &catalogue;
    frame.mode = 1;
    frame.axesGiven = catalogue.axesGiven();
    frame.axes = catalogue.axes();
    frame.modelLimit = 127;
    frame.transforms = &kept.transforms;
    frame.objects = &objects;
    frame.world = &world;
    frame.capture = capture.get();
    frame.depth = 1;
    frame.draws = &draws;
    frame.title = &title;
    frame.emittersOn = true;
    frame.worldCamera = true;
    frame.cameraPosition[0] = 5.0f;
    frame.frameCounter = 600;
    resolver.resolve(frame);
    const double start = resolver.clock.seconds;

    // Identities, poses and refusals.
    ASSERT_EQ(resolver.reports.size(), 5u);
    EXPECT_EQ(resolver.reports[0].reason, "");
    EXPECT_EQ(resolver.reports[1].reason, "");
    EXPECT_EQ(resolver.reports[2].reason, "the title could not vouch for its read: its record moved while read");
    EXPECT_EQ(resolver.reports[3].reason, "no registry entry has its key");
    EXPECT_EQ(resolver.reports[4].reason, "") << "the body's model draws it";
    EXPECT_EQ(resolver.reports[4].entry, "drone");
    EXPECT_EQ(resolver.attachmentTexts,
              (std::vector<std::string>{"", "drawn from pack/pod", "its object's model has no node tail",
                                        "the registry names no node for it", "its object is not drawn as a model"}));
    ASSERT_EQ(resolver.models.size(), 4u);
    EXPECT_EQ(resolver.models[0].identity, 0x0181AF1500000007ull);
    EXPECT_EQ(resolver.models[1].identity >> 56, 1u);
    EXPECT_EQ(resolver.models[1].identity & 0xFFFFFFFFull, 9u);
    EXPECT_EQ(resolver.models[2].identity, 0x0200000000000001ull);
    EXPECT_EQ(resolver.models[3].identity, 0x0315000100000007ull) << "the pod at the rover's hook, station 1";
    EXPECT_DOUBLE_EQ(resolver.models[3].pose.position[1], -2.0);
    // The rover 100 units ahead of the camera, its origin half a metre (one unit) back; the
    // tug 200 ahead and 40 aside; the drone shows up at the bay two units above the rover.
    EXPECT_DOUBLE_EQ(resolver.models[0].pose.position[0], 5.0);
    EXPECT_DOUBLE_EQ(resolver.models[0].pose.position[2], 99.0);
    EXPECT_DOUBLE_EQ(resolver.models[1].pose.position[0], 45.0);
    EXPECT_DOUBLE_EQ(resolver.models[1].pose.position[2], 200.0);
    EXPECT_NEAR(resolver.models[2].pose.position[0], 5.0, 1e-9);
    EXPECT_NEAR(resolver.models[2].pose.position[1], 2.0, 1e-9);
    EXPECT_EQ(resolver.worldBodyTexts[0],
              "leaving station 0, 0% of the way to its path; drawn from pack/drone, its controls throttle 1.000");

    // Levels of detail: a box of radius 2 sqrt 3 units seen by a lens of 256 on 240 lines
    // spans 0.0746 of the screen 99 units away (level 2), 0.0369 200 away (level 3).
    EXPECT_EQ(resolver.models[0].level.level, 2);
    EXPECT_EQ(resolver.models[0].level.fadeLevel, -1);
    EXPECT_EQ(resolver.models[1].level.level, 3);
    EXPECT_EQ(resolver.models[2].level.level, 2) << "the body's, from the frame's camera";
    EXPECT_EQ(resolver.models[3].level.level, 2) << "the pod draws its carrier's";

    // The rover's controls: the title's gear; the title's values are live, so the registry's
    // still lamp is not applied and stays at its rest.
    EXPECT_EQ(resolver.reports[0].controls,
              (std::vector<std::pair<std::string, float>>{{"gear", 0.75f}, {"lamp", 0.0f}}));
    EXPECT_EQ(resolver.reports[0].consoleLight,
              "console light (NCDS; in the GPU's modulation, 1 the texel): lights (world) 1.0000 0.0000 0.0000 | "
              "0.0000 0.0000 0.0000 | 0.0000 0.0000 0.0000; colours 1.0000 0.0000 0.0000 | 0.0000 1.0000 0.0000 | "
              "0.0000 0.0000 1.0000; back 0.0000 0.0000 0.0000; 12 normal-colour ops under its transforms, 0 of them "
              "under another light than this");
    EXPECT_EQ(resolver.reports[0].linkedExactly, 1u);
    EXPECT_EQ(resolver.reports[0].depthCue, "none (of its 2 corners, 0 the air's, none another ramp's)");
    EXPECT_EQ(resolver.models[0].drawSlot, 3u);

    // The smoke: its draw is the drone's while the drone's trails live, and its sprite lifts
    // at its own vertex, drawn at its part's anchor's depth.
    EXPECT_EQ(resolver.commandPart[9], smokePart);
    EXPECT_EQ(resolver.commandsByPart[smokePart], 1);
    EXPECT_EQ(resolver.partVertices.parts[smokePart], (std::vector<int32_t>{int32_t(anchor), int32_t(smokeVertex)}));
    EXPECT_EQ(resolver.partVertices.anchors, (std::vector<int32_t>{-1, -1, int32_t(anchor), int32_t(anchor)}));
    EXPECT_EQ(resolver.partMask, 1u << 12 | 1u << 13);
    EXPECT_EQ(resolver.drawnAsModel[9], 1);
    EXPECT_EQ(resolver.replacedByPart[smokePart], 1);
    SmokeVertices vertices;
    ConsoleVertex lifted[4];
    ASSERT_EQ(liftToCapture(*capture, &vertices, smokePart, sprite, 1, resolver.partVertices.parts[smokePart],
                            resolver.partVertices.anchors, lifted),
              1);
    for (const ConsoleVertex& corner : lifted)
        EXPECT_FLOAT_EQ(corner.sz, 300.0f);

    // The drone's engine glows, lights and, just started, flashes; every motor smokes.
    ASSERT_EQ(resolver.emitted.trails.size(), 4u);
    EXPECT_EQ(resolver.emitted.trails[0].key, 1u * 256);
    EXPECT_EQ(resolver.emitted.trails[3].key, 1u * 256 + 3);
    EXPECT_DOUBLE_EQ(resolver.emitted.trails[0].position[2], 97.0);
    ASSERT_EQ(resolver.emitted.glows.size(), 1u);
    EXPECT_FLOAT_EQ(resolver.emitted.glows[0].size, 1.0f);
    ASSERT_EQ(resolver.emitted.flashes.size(), 1u);
    EXPECT_FLOAT_EQ(resolver.emitted.flashes[0].colour[0], 1.0f);
    ASSERT_EQ(resolver.emitted.lamps.size(), 1u);
    EXPECT_FLOAT_EQ(resolver.emitted.lamps[0].intensity, 8.0f);
    EXPECT_EQ(resolver.trailCount, 4u);
    EXPECT_TRUE(resolver.trailPuffs.empty()) << "a puff just laid where each trail began is not seen yet";

    // Half a second later the drone is 84.375 % of the way from its own place toward the
    // station's.
    frame.frameCounter = 616;
    resolver.resolve(frame);
    frame.frameCounter = 631;
    resolver.resolve(frame);
    EXPECT_DOUBLE_EQ(resolver.clock.seconds - start, 0.5);
    EXPECT_EQ(resolver.worldBodyTexts[0],
              "leaving station 0, 16% of the way to its path; drawn from pack/drone, its controls throttle 1.000");
    EXPECT_NEAR(resolver.models[2].pose.position[0], 6.0 - 0.84375, 1e-9);
    ASSERT_EQ(resolver.emitted.flashes.size(), 1u);
    EXPECT_FLOAT_EQ(resolver.emitted.flashes[0].colour[0], 0.5f) << "half its second gone";
    // Each trail's first puff, and a puff and a ribbon point every thousandth of a unit of
    // the 0.15625 units each spray moved: 156 a spray, each spray's ribbon its first point
    // and those 156 to the head.
    EXPECT_EQ(resolver.trailPuffs.size(), 4u + 3u * 156u);
    EXPECT_EQ(resolver.trailRibbons.size(), 3u * 157u);
    EXPECT_EQ(resolver.trailsLeftOut, 0u);

    // Far along its path each motor lays 4,096 puffs a frame and each spray as many ribbon
    // points: the records stop at their caps and the rest are counted as left out.
    for (int step = 1; step <= 3; ++step) {
        world.bodies[0].position[0] += 5000.0;
        frame.frameCounter = 631 + uint64_t(step) * 15;
        resolver.resolve(frame);
    }
    size_t puffs = 0;
    for (const SmokeTrail& trail : resolver.trails)
        puffs += trail.emitter.puffs.size();
    const size_t ribbonSegments = 3u * 157u + 3u * 3u * 4096u;
    EXPECT_EQ(puffs, 4u + 3u * 156u + 4u * 3u * 4096u);
    EXPECT_EQ(resolver.trailPuffs.size(), puffRecordCap);
    EXPECT_EQ(resolver.trailRibbons.size(), ribbonRecordCap);
    EXPECT_EQ(resolver.trailsLeftOut, puffs - puffRecordCap + ribbonSegments - ribbonRecordCap);

    // The sun's body drawn through the rover's lens: its tally keeps the projection.
    auto sunScene = std::make_unique<SceneResolve>();
    const SunDrawTally& tally = sunScene->sunDraws;
    DrawCmd body;
    body.kind = DrawCmd::quad;
    body.vertexCount = 4;
    body.vertices[0] = {150, 100, 255, 255, 255, 0, 0};
    body.vertices[1] = {160, 100, 255, 255, 255, 0, 0};
    body.vertices[2] = {150, 110, 255, 255, 255, 0, 0};
    body.vertices[3] = {160, 110, 255, 255, 255, 0, 0};
    CaptureLink sunLink;
    sunLink.chosen[0] = roverVertex; // as the rover's link: depth 1 is located as 0
    sunScene->noteSunBody(*capture, &sunLink, body);
    EXPECT_EQ(tally.sunBodyDraws, 1u);
    EXPECT_FLOAT_EQ(tally.bounds[0], 150.0f);
    EXPECT_FLOAT_EQ(tally.bounds[3], 110.0f);
    EXPECT_FLOAT_EQ(tally.largestArea, 100.0f);
    EXPECT_EQ(tally.hasProjection, 1);
    EXPECT_FLOAT_EQ(tally.lens, 256.0f);
    EXPECT_FLOAT_EQ(tally.gteOffset[0], 160.0f);
    EXPECT_FLOAT_EQ(tally.gteOffset[1], 120.0f);
}

} // namespace
} // namespace qv
