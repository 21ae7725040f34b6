#include "render/model_resolver.h"

#include "console/draw_cmd.h"
#include "core/title_module.h"
#include "render/capture/capture_records.h"
#include "render/capture/scene_capture.h"
#include "render/code_catalogue.h"
#include "render/placement_fixtures.h"
#include "render/title_object.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A rover carrying two stations, a tug, and a drone body of the title's world that shows
// up at the rover's bay and leaves it over two seconds.
struct ResolverScene {
    ResolverScene()
    {
        CatalogueEntry& rover = catalogue.entries[0];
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
        WorldBodyRecord drone = test::droneAtBay();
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

    test::CodeCatalogue catalogue;
    std::vector<CaptureTransform> transforms;
    std::vector<TitleObject> objects;
    TitleWorldBlock world;
    ModelResolver::Frame frame;
    ModelResolver resolver;
};

TEST(ModelResolverTest, ObjectsStationsAndABodyLeavingItsBay)
{
    ResolverScene scene;
    scene.frame.instanceCap = 1;
    scene.resolve(100);
    const ModelResolver& r = scene.resolver;
    EXPECT_EQ(
        r.attachmentTexts,
        (std::vector<std::string>{"", "", "its object's model has no node nose", "its object is not drawn as a model",
                                  "the registry names no node for it", "the registry has no entry nowhere"}));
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
    scene.resolve(115);
    scene.resolve(130);
    EXPECT_DOUBLE_EQ(r.clock.seconds, 0.5);
    EXPECT_EQ(r.worldBodyTexts[0], "leaving station 0, 16% of the way to its path; drawn from drone_pkg");
    EXPECT_NEAR(r.models[2].pose.position[0], 6.0 - 0.84375, 1e-9);
    EXPECT_EQ(r.models[2].identity, 0x0200000000000001ull);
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
    int partOfCommand(const DrawCmd& command) override { return command.sequence == 6 ? 13 : 0; }
    int objectPartAt(uint32_t writerAddress, uint32_t) const override { return writerAddress == 0xBEEF ? 12 : 0; }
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
    scene.frame.capture = &capture;
    scene.frame.depth = 1;
    scene.frame.draws = &draws;
    scene.frame.title = &title;
    scene.resolve(100);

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
    // left to the title whatever the mask holds.
    scene.resolver.partMask = 1u << 13 | 1u << 12;
    scene.resolve(101);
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

} // namespace
} // namespace qv
