#include "render/model_resolver.h"

#include "render/capture/capture_records.h"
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

} // namespace
} // namespace qv
