#include "render/scene/model_resolver.h"

#include "console/draw_cmd.h"
#include "core/title_module.h"
#include "render/capture/capture_records.h"
#include "render/capture/scene_capture.h"
#include "render/scene/code_catalogue.h"
#include "render/scene/placement_fixtures.h"
#include "render/scene/title_object_records.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>

namespace qv {
namespace {

// A rover carrying two stations, a tug, and a drone body of the title's world that shows
// up at the rover's bay and leaves it over two seconds.
struct ResolverScene {
    ResolverScene()
    {
        RegistryEntry& rover = catalogue.entries[0];
        rover.stations = {{1, "bay", "pod"}, {2, "hook", "pod"}, {3, "nose", "pod"}, {4, "tail", "nowhere"}};
        catalogue.add("pod", 0x80, "pod_pkg", 0.0f, 0.0f);
        catalogue.add("drone", 0x90, "drone_pkg", 2.0f, 5.0f);
        CataloguePackage two;
        two.state = 1;
        two.unitsPerMetre = 2.0f;
        catalogue.packages["pod_pkg"] = two;
        catalogue.packages["drone_pkg"] = two;
        catalogue.nodes["rover_pkg/bay"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
        catalogue.nodes["rover_pkg/hook"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};

        transforms = {test::cameraTransform(0, 400), test::cameraTransform(40, 200)};
        objects = test::roverAndTug();
        objects.resize(3);
        objects[2].id = 11;
        objects[2].body = 4; // the title draws it as body 3
        world.present = true;
        world.stations = {{7, 1, 0}, {7, 2, 1}, {7, 3, 0}, {42, 1, 0}, {7, 9, 0}, {7, 4, 0}};
        StoreBody drone = test::droneAtBay();
        drone.share = 0.3f;
        world.bodies = {drone};

        frame.catalogue = &catalogue;
        frame.mode = 1;
        frame.axesGiven = true;
        frame.modelLimit = 127;
        frame.transforms = &transforms;
        frame.objects = &objects;
        frame.world = &world;
    }
    void resolve(uint64_t counter)
    {
        frame.frameCounter = counter;
        resolver.resolve(frame);
    }
    // With the capture's kept frame at depth 1, its draws and the title.
    void resolveWith(const SceneCapture& capture, const std::vector<DrawCmd>& draws, TitleModule& title,
                     uint64_t counter)
    {
        frame.capture = &capture;
        frame.depth = 1;
        frame.draws = &draws;
        frame.title = &title;
        resolve(counter);
    }

    test::CodeCatalogue catalogue;
    std::vector<CaptureTransform> transforms;
    std::vector<TitleObject> objects;
    WorldBlock world;
    ModelResolver::Frame frame;
    ModelResolver resolver;
};

TEST(ModelResolverTest, ObjectsStationsAndABodyLeavingItsBay)
{
    ResolverScene scene;
    scene.frame.instanceCap = 1;
    scene.resolve(100);
    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(r.attachmentTexts,
              (std::vector<std::string>{"", "drawn from pod_pkg", "its object's model has no node nose",
                                        "its object is not drawn as a model", "the registry names no node for it",
                                        "the registry has no entry nowhere"}));
    EXPECT_EQ(r.worldBodyTexts,
              (std::vector<std::string>{"leaving station 0, 0% of the way to its path; drawn from drone_pkg"}));
    ASSERT_EQ(r.models.size(), 4u);
    EXPECT_EQ(r.models[0].identity, 0x0181AF1500000007ull);
    EXPECT_EQ(r.models[1].identity, 0x016526B000000009ull);
    EXPECT_EQ(r.models[2].identity, 0x0200000000000001ull);
    EXPECT_EQ(r.models[3].identity, 0x0315000100000007ull);
    // The tug lost its instance to the cap of 1; the hung pod shares the rover's.
    EXPECT_EQ(r.models[0].instanceOf, -1);
    EXPECT_EQ(r.models[1].instanceOf, -2);
    EXPECT_EQ(r.models[2].instanceOf, -2);
    EXPECT_EQ(r.models[3].instanceOf, 0);
    EXPECT_EQ(r.instancesDropped, 1);
    EXPECT_EQ(r.attachedCount, 1);

    // Poses: the rover 100 units ahead of the camera at (5, 0, 0); the pod hung one model
    // unit (2 world units) below its origin; the drone at the bay above.
    EXPECT_DOUBLE_EQ(r.models[0].pose.position[2], 99.0); // its origin half a metre back
    EXPECT_DOUBLE_EQ(r.models[1].pose.position[0], 45.0);
    EXPECT_DOUBLE_EQ(r.models[3].pose.position[1], -2.0);
    EXPECT_DOUBLE_EQ(r.models[3].pose.position[2], 99.0);
    EXPECT_NEAR(r.models[2].pose.position[0], 5.0, 1e-9);
    EXPECT_NEAR(r.models[2].pose.position[1], 2.0, 1e-9);

    // The object the body stands for is drawn by the body's model.
    EXPECT_EQ(r.modelIndex, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(r.reports[2].placed);
    EXPECT_EQ(r.reports[2].reason, "");
    EXPECT_EQ(r.reports[2].entry, "drone");

    // Thirty frames later (half a second at 60 Hz, in two steps: one frame's step is a
    // quarter second at most) the drone is 84.375 % of the way.
    scene.world.bodies[0].share = 0.32f;
    scene.world.bodies[0].velocity[1] = -3.0f;
    scene.world.bodies[0].flags = 1;
    scene.resolve(115);
    scene.resolve(130);
    EXPECT_DOUBLE_EQ(r.clock.seconds, 0.5);
    // The body's flight is handed to its posing, for its entry's binds.
    ASSERT_FALSE(scene.catalogue.poses.empty());
    const ModelPoseAsk& flight = scene.catalogue.poses.back();
    EXPECT_EQ(flight.package, "drone_pkg");
    EXPECT_TRUE(flight.body.given);
    EXPECT_EQ(flight.body.velocity[1], -3.0f);
    EXPECT_EQ(flight.body.flags, 1u);
    EXPECT_FLOAT_EQ(flight.body.life, 0.5f) << "the seconds since it appeared";
    EXPECT_EQ(r.worldBodyTexts[0], "leaving station 0, 16% of the way to its path; drawn from drone_pkg");
    EXPECT_NEAR(r.models[2].pose.position[0], 6.0 - 0.84375, 1e-9);
    EXPECT_EQ(r.models[2].identity, 0x0200000000000001ull);
}

TEST(ModelResolverTest, StationModelsComeLastUnderTheBackendsCap)
{
    struct Case {
        const char* name;
        size_t modelLimit;
        size_t stationsBefore; // idle stations listed ahead of the loaded one
        size_t models;
        const char* status;
    };
    const Case cases[] = {
        {"room for it", 127, 0, 4, "drawn from pod_pkg"},
        {"the cap reached by the other models", 3, 0, 3,
         "more models than the backend draws a frame (SceneResolve::Caps::maxModels)"},
        {"behind twenty idle stations", 127, 20, 4, "drawn from pod_pkg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResolverScene scene;
        scene.frame.modelLimit = c.modelLimit;
        std::vector<StoreStation> stations(c.stationsBefore, StoreStation{7, 1, 0});
        stations.push_back({7, 2, 1});
        scene.world.stations = stations;
        scene.resolve(100);
        const ModelResolver& r = scene.resolver;
        ASSERT_EQ(r.attachmentTexts.size(), stations.size());
        EXPECT_EQ(r.attachmentTexts.back(), c.status);
        ASSERT_EQ(r.models.size(), c.models);
        EXPECT_EQ(r.attachedCount, int32_t(c.models == 4));
        if (c.models == 4)
            EXPECT_EQ(r.models[3].identity, 0x0315000000000007ull | uint64_t(c.stationsBefore) << 32);
    }
}

TEST(ModelResolverTest, WhatTheWorldBlockWithholds)
{
    ResolverScene stopped;
    stopped.world.stop = true;
    stopped.resolve(1);
    EXPECT_EQ(stopped.resolver.attachmentTexts[0], "its object is not drawn as a model");
    EXPECT_EQ(stopped.resolver.worldBodyTexts[0], "drawn from drone_pkg");
    EXPECT_EQ(stopped.resolver.attachedCount, 0);

    ResolverScene off;
    off.world.off = true;
    off.resolve(1);
    EXPECT_EQ(off.resolver.worldBodyTexts[0], "");
    EXPECT_EQ(off.resolver.models.size(), 3u);
    EXPECT_EQ(off.resolver.reports[2].reason, "a body the title draws itself (body 3)");

    // The model limit holds for the hung models too.
    ResolverScene full;
    full.frame.modelLimit = 3;
    full.resolve(1);
    EXPECT_EQ(full.resolver.models.size(), 3u);
    EXPECT_EQ(full.resolver.attachedCount, 0);

    // A body whose place is not a finite number makes the block unusable: nothing of it is
    // hung or drawn, and the reason is kept for the report.
    ResolverScene lost;
    lost.world.bodies[0].velocity[1] = std::numeric_limits<float>::infinity();
    lost.resolve(1);
    EXPECT_EQ(lost.resolver.storesUnusable, "body 3's place, axes or speed is not a finite number");
    EXPECT_TRUE(lost.resolver.hasTitleWorld);
    EXPECT_TRUE(lost.resolver.bodyModels.empty());
    EXPECT_EQ(lost.resolver.attachedCount, 0);
    EXPECT_TRUE(lost.resolver.titleWorld.bodies.empty());
    lost.world.bodies[0].velocity[1] = 0;
    lost.resolve(2);
    EXPECT_EQ(lost.resolver.storesUnusable, "");
    EXPECT_EQ(lost.resolver.bodyModels.size(), 1u);

    ResolverScene console;
    console.frame.mode = 0;
    console.resolve(1);
    EXPECT_TRUE(console.resolver.models.empty());
    EXPECT_EQ(console.resolver.reports[0].reason, "modern.objects is console");
    EXPECT_EQ(console.resolver.worldBodyTexts[0], "modern.objects is console");
}

// A title whose seventh draw is smoke, and whose vertices made at 0xBEEF are a glow's.
class EffectTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd& command) override { return command.sequence == 6 ? 13 : 0; }
    int partOfRecord(uint32_t writerAddress, uint32_t) const override { return writerAddress == 0xBEEF ? 12 : 0; }
};

// A link of a draw to captured vertices of the kept frame at depth 1.
CaptureLink linkTo(uint32_t command, bool linked, std::initializer_list<uint32_t> vertices)
{
    CaptureLink link;
    link.command = command;
    link.linked = linked;
    for (uint32_t vertex : vertices)
        link.chosen[link.count++] = vertex; // depth 1 is located as 0 in the top bits
    return link;
}

TEST(ModelResolverTest, TheDrawsTheObjectsModelsDraw)
{
    ResolverScene scene;
    SceneCapture capture;
    CaptureFrame& kept = capture.frames[1];
    // Transforms naming the rover (object 0), nothing, and the body's object (2).
    kept.transforms.resize(3);
    kept.transforms[0].object = 0;
    kept.transforms[2].object = 2;
    for (uint32_t transform : {0u, 0u, 0u, 1u, 2u, 0u}) {
        CaptureVertex vertex;
        vertex.transform = transform;
        kept.vertices.push_back(vertex);
    }
    kept.vertices[5].pc = 0xBEEF;
    capture.lastLinks = {
        linkTo(5, true, {0, 1, 2}),    // the rover's, linked
        linkTo(2, false, {0, 1}),      // the rover's by coordinates: its draw slot drops to 2
        linkTo(3, false, {0, 3}),      // one record of no object's, not linked: not the model's
        linkTo(4, true, {4}),          // the body's model draws the object it stands for
        linkTo(6, true, {0}),          // smoke, by the title's answer for the draw
        linkTo(7, true, {5, 0}),       // a glow, by the title's answer for its first vertex
        linkTo(12, true, {0}),         // past the draws
        linkTo(1, true, {0x7FFFFFFF}), // no vertex record
    };
    std::vector<DrawCmd> draws(10);
    for (uint32_t i = 0; i < draws.size(); ++i)
        draws[i].sequence = i;
    EffectTitle title;
    scene.resolveWith(capture, draws, title, 100);

    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(r.drawnAsModel, (std::vector<uint8_t>{0, 0, 1, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(r.reports[0].linkedExactly, 1u);
    EXPECT_EQ(r.reports[0].linkedByCoordinates, 1u);
    EXPECT_EQ(r.reports[2].linkedExactly, 1u);
    ASSERT_EQ(r.models.size(), 4u);
    EXPECT_EQ(r.models[0].drawSlot, 2u);
    EXPECT_EQ(r.models[1].drawSlot, 0xFFFFFFFFu) << "the tug draws nothing here";
    EXPECT_EQ(r.models[2].drawSlot, 4u);
    EXPECT_EQ(r.models[3].drawSlot, 2u) << "the hung pod takes its carrier's slot";
    EXPECT_EQ(r.firstDrawSlot, 2u);

    // While an emitter draws the smoke, the title's smoke draws are the models'; a glow is
    // left to the title whatever the mask holds. The drone's entry draws both, and its
    // emitter smokes and gives light.
    scene.catalogue.entries.back().parts = 1u << 13 | 1u << 12;
    ModelEmitter smoke;
    smoke.smoke = true;
    smoke.strength = 1.0f;
    smoke.intensity = 1.0f;
    scene.catalogue.emitters["drone_pkg"] = {smoke};
    scene.frame.emittersOn = true;
    scene.resolve(101);
    EXPECT_EQ(r.partMask, 1u << 13 | 1u << 12);
    EXPECT_EQ(r.drawnAsModel[6], 1);
    EXPECT_EQ(r.drawnAsModel[7], 0);
    EXPECT_EQ(r.replacedByPart[13], 1);
    EXPECT_EQ(r.reports[0].linkedExactly, 1u) << "counted afresh each frame";

    // Without the capture, nothing is the models' and no model has a slot.
    scene.frame.capture = nullptr;
    scene.resolve(102);
    EXPECT_EQ(r.drawnAsModel, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(r.firstDrawSlot, 0xFFFFFFFFu);
}

// A paletted draw with its corners' texels.
DrawCmd palettedDraw(uint8_t depth, uint64_t palette, uint16_t clutX, std::initializer_list<std::pair<int, int>> uvs)
{
    DrawCmd draw;
    draw.depth = depth;
    draw.paletteHash = palette;
    draw.pageX = 64;
    draw.clutX = clutX;
    draw.clutY = 480;
    draw.vertexCount = 0;
    for (const auto& [u, v] : uvs) {
        draw.vertices[draw.vertexCount].u = uint16_t(u);
        draw.vertices[draw.vertexCount++].v = uint16_t(v);
    }
    return draw;
}

TEST(ModelResolverTest, ThePalettesAndWindowsEachObjectsDrawsRead)
{
    ResolverScene scene;
    scene.objects[0].modelKey = 0x70; // three packages to choose among
    SceneCapture capture;
    CaptureFrame& kept = capture.frames[1];
    kept.transforms.resize(3);
    kept.transforms[0].object = 0;
    kept.transforms[1].object = 1;
    for (uint32_t transform : {0u, 0u, 1u, 2u, 0u}) {
        CaptureVertex vertex;
        vertex.transform = transform;
        kept.vertices.push_back(vertex);
    }
    kept.vertices[4].pc = 0xBEEF; // a glow's
    const std::initializer_list<std::pair<int, int>> square = {{0, 0}, {15, 0}, {0, 15}, {15, 15}};
    std::vector<DrawCmd> draws = {
        palettedDraw(1, 0xA, 0, square),
        palettedDraw(1, 0xA, 0, {{15, 15}, {0, 15}, {15, 0}, {0, 0}}), // the same window again
        palettedDraw(2, 0xB, 0, {{8, 8}, {4, 20}, {30, 2}}),
        palettedDraw(1, 0xA, 16, square), // its palette again, at another place
        palettedDraw(3, 0x3, 0, square),  // 15-bit texels
        palettedDraw(0, 0x4, 0, square),  // untextured
        palettedDraw(1, 0xE, 0, square),  // smoke, by the title's answer for the draw
        palettedDraw(1, 0xF, 0, square),  // a glow, by its first vertex
        palettedDraw(1, 0xC, 0, square),  // the tug's
        palettedDraw(1, 0xD, 0, square),  // not linked
        palettedDraw(1, 0x9, 0, square),  // through a transform of no object
        palettedDraw(1, 0x8, 0, square),  // its first record in no frame kept
    };
    for (uint32_t i = 0; i < draws.size(); ++i)
        draws[i].sequence = i;
    capture.lastLinks = {linkTo(0, true, {0, 1}), linkTo(1, true, {1}),  linkTo(2, true, {0}),
                         linkTo(3, true, {0}),    linkTo(4, true, {0}),  linkTo(5, true, {0}),
                         linkTo(6, true, {0}),    linkTo(7, true, {4}),  linkTo(8, true, {2}),
                         linkTo(9, false, {0}),   linkTo(10, true, {3}), linkTo(11, true, {0x7FFFFFFF})};
    EffectTitle title;
    scene.resolveWith(capture, draws, title, 100);

    const ModelResolver& r = scene.resolver;
    ASSERT_EQ(r.objectKeys.size(), 3u);
    EXPECT_EQ(r.objectKeys[0], (std::vector<uint64_t>{0xA, 0xB}));
    EXPECT_EQ(r.objectKeys[1], (std::vector<uint64_t>{0xC}));
    EXPECT_TRUE(r.objectKeys[2].empty());
    struct Window {
        uint16_t clutX;
        uint8_t bits;
        int32_t u0, v0, u1, v1;
        uint32_t uses;
    };
    const std::vector<Window> expected = {{0, 4, 0, 0, 15, 15, 2}, {0, 8, 4, 2, 30, 20, 1}, {16, 4, 0, 0, 15, 15, 1}};
    ASSERT_EQ(r.objectWindows[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ObjectWindow& w = r.objectWindows[0][i];
        EXPECT_EQ(w.pageX, 64);
        EXPECT_EQ(w.clutY, 480);
        EXPECT_EQ(w.clutX, expected[i].clutX) << i;
        EXPECT_EQ(w.bits, expected[i].bits) << i;
        EXPECT_EQ((std::array<int32_t, 4>{w.u0, w.v0, w.u1, w.v1}),
                  (std::array<int32_t, 4>{expected[i].u0, expected[i].v0, expected[i].u1, expected[i].v1}))
            << i;
        EXPECT_EQ(w.uses, expected[i].uses) << i;
    }
    ASSERT_EQ(r.objectWindows[1].size(), 1u);
    EXPECT_EQ(r.objectWindows[1][0].uses, 1u);

    // The rover's package is chosen among three by the palettes its draws read.
    ASSERT_EQ(scene.catalogue.palettesSampled.size(), 1u);
    EXPECT_EQ(scene.catalogue.palettesSampled[0], (std::vector<uint64_t>{0xA, 0xB}));
    EXPECT_EQ(r.reports[0].package, "trio_a");
    EXPECT_EQ(r.reports[0].paint, "chosen by code");
    EXPECT_EQ(r.reports[1].paint, "") << "one package: no choice made";
    // It is painted by the windows its draws read, and its model wears that paint.
    ASSERT_FALSE(scene.catalogue.paintSamples.empty());
    const std::vector<PaintArea>& painted = scene.catalogue.paintSamples[0];
    ASSERT_EQ(painted.size(), expected.size());
    EXPECT_EQ((std::array<uint32_t, 6>{painted[1].paletteX, painted[1].depth, painted[1].uMin, painted[1].vMax,
                                       painted[1].count, painted[1].pageY}),
              (std::array<uint32_t, 6>{0, 8, 4, 20, 1, r.objectWindows[0][1].pageY}));
    EXPECT_EQ(r.reports[0].source, "painted from 3 windows; no livery named");
    EXPECT_EQ(r.models[0].paint, scene.catalogue.painted);

    // Without the capture, no draw is known to be an object's.
    scene.frame.capture = nullptr;
    scene.resolve(101);
    EXPECT_EQ(r.objectKeys, std::vector<std::vector<uint64_t>>(3));
    EXPECT_EQ(scene.catalogue.palettesSampled.back(), std::vector<uint64_t>{});
}

// A title whose routines at 0x100 make glows, at 0x200 sun bodies and at 0x300 kind 30;
// it names the parts of draws without a writer by their sequence, and classifies glows.
class PartsTitle : public TitleModule {
public:
    int routineKindAt(uint32_t writer) const override
    {
        return writer == 0x100 ? 12 : writer == 0x200 ? 1 : writer == 0x300 ? 30 : 0;
    }
    int partOfDraw(const DrawCmd& command) override { return int(command.sequence); }
    bool partsByDraw(int part) const override { return part == 12; }
    int partOfVertex(uint32_t pc) const override { return pc >= 0x1000 && pc < 0x1010 ? 12 : 0; }
    uint32_t partAnchorPc(int part) const override { return part == 12 ? 0x1004 : 0; }
};

TEST(ModelResolverTest, PartsOfTheDrawsAndTheirVertices)
{
    ResolverScene scene;
    auto capture = std::make_unique<SceneCapture>();
    CaptureFrame& kept = capture->frames[1];
    for (uint32_t pc : {0x1000u, 0x50u, 0x1004u, 0x1008u, 0x1004u})
        kept.vertices.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, pc, 0});
    // Draws written by the glow's, the sun's and kind 30's routines, then two without a
    // writer naming a glow and a smoke part.
    std::vector<DrawCmd> draws(5);
    const uint32_t writers[5] = {0x100, 0x200, 0x300, 0, 0};
    const uint32_t sequences[5] = {0, 12, 12, 12, 13};
    for (uint32_t i = 0; i < 5; ++i) {
        draws[i].sequence = sequences[i];
        if (writers[i] != 0) {
            draws[i].sourceAddress = 0x80100000 + 4 * i;
            capture->recordStorePc(draws[i].sourceAddress, writers[i]);
        }
    }
    PartsTitle title;
    scene.frame.capture = capture.get();
    scene.frame.depth = 1;
    scene.frame.draws = &draws;
    scene.frame.title = &title;
    scene.resolve(100);
    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(r.commandPart, (std::vector<uint8_t>{12, 0, 0, 12, 0}))
        << "a sun routine's draw, kind 30 and an unclassified part have none";
    EXPECT_EQ(r.commandsByPart[12], 2);
    EXPECT_EQ(r.partVertices.parts[12], (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_EQ(r.partVertices.anchors, (std::vector<int32_t>{-1, -1, 2, 2, 4}));

    // Without effects placed the vertices are not gathered; in console mode neither.
    scene.frame.effectsPlaced = false;
    scene.resolve(101);
    EXPECT_EQ(r.commandsByPart[12], 2);
    EXPECT_TRUE(r.partVertices.parts[12].empty() && r.partVertices.anchors.empty());
}

TEST(ModelResolverTest, SmokePartsLastWhileTheirTrailsLive)
{
    ResolverScene scene;
    scene.catalogue.entries.back().parts = 1u << 13;
    ModelEmitter smoke;
    smoke.smoke = true;
    smoke.strength = 1.0f;
    scene.catalogue.emitters["drone_pkg"] = {smoke};
    scene.frame.emittersOn = true;
    scene.resolve(100);
    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(r.partMask, 1u << 13) << "no light, so no glow";
    ASSERT_EQ(r.partSmoke.size(), 1u);
    EXPECT_EQ(r.partSmoke.begin()->first, 1u);
    EXPECT_EQ(r.trailCount, 1u);

    // The emitter stops smoking: its trail is gone, and with it the part.
    scene.catalogue.emitters["drone_pkg"].clear();
    scene.resolve(101);
    EXPECT_EQ(r.partMask, 0u);
    EXPECT_TRUE(r.partSmoke.empty());
    EXPECT_EQ(r.trailCount, 0u);

    // With the emitters off, or the world stopped, nothing runs and the trails are let go.
    scene.catalogue.emitters["drone_pkg"] = {smoke};
    scene.resolve(102);
    EXPECT_EQ(r.trailCount, 1u);
    scene.world.stop = true;
    scene.resolve(103);
    EXPECT_TRUE(r.trails.empty());
    EXPECT_EQ(r.partMask, 0u);
}

TEST(ModelResolverTest, LevelsAndControlsComeFromThePackages)
{
    ResolverScene scene;
    scene.catalogue.levels["rover_pkg"] = 2;
    scene.catalogue.levels["drone_pkg"] = 3;
    scene.catalogue.shadowLevels["drone_pkg"] = 4;
    scene.frame.cameraPosition[1] = 7.0f;
    scene.frame.displayHeight = 480.0f;
    scene.objects[0].hasControlValues = 1;
    scene.objects[0].namedValues = {{"gear", 1.0f}};
    scene.resolve(100);
    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(r.models[0].level.level, 2);
    EXPECT_EQ(r.models[1].level.level, 0);
    EXPECT_EQ(r.models[2].level.level, 3);
    EXPECT_EQ(r.models[3].level.level, 2) << "a hung model draws its carrier's level";
    // The drone's description gives its shadows and reflections a level of their own.
    EXPECT_EQ(r.models[2].level.shadowLevel, 4);
    EXPECT_EQ(r.models[0].level.shadowLevel, -1);
    // The rover is asked through its transform's camera, the drone through the frame's.
    ASSERT_EQ(scene.catalogue.poses.size(), 3u);
    const ModelPoseAsk& rover = scene.catalogue.poses[0];
    EXPECT_EQ(rover.entry, "rover");
    EXPECT_FLOAT_EQ(rover.cameraPosition[0], 5.0f);
    EXPECT_FLOAT_EQ(rover.lens, 256.0f);
    EXPECT_FLOAT_EQ(rover.displayHeight, 480.0f);
    EXPECT_TRUE(rover.titleValues);
    EXPECT_TRUE(rover.restart) << "first drawn";
    const ModelPoseAsk& drone = scene.catalogue.poses[2];
    EXPECT_TRUE(drone.fromRest);
    EXPECT_FLOAT_EQ(drone.cameraPosition[1], 7.0f);

    // Three console frames later the rover's controls advance by 0.05 s.
    scene.catalogue.poses.clear();
    scene.resolve(103);
    EXPECT_FALSE(scene.catalogue.poses[0].restart);
    EXPECT_NEAR(scene.catalogue.poses[0].seconds, 0.05, 1e-12);
}

} // namespace
} // namespace qv
