#include "render/scene/object_placement.h"

#include "render/capture/capture_records.h"
#include "render/scene/code_catalogue.h"
#include "render/scene/placement_fixtures.h"
#include "render/scene/title_object_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Two objects seen by a camera at (5, 0, 0): a rover 100 units ahead (400 in quarter
// units) and a tug the title places exactly, 4 pixels away from its GTE translation.
struct ObjectScene {
    ObjectScene()
    {
        transforms = {test::cameraTransform(0, 400), test::cameraTransform(10, 0)};
        transforms[1].translation[1] = 4;
        objects.resize(2);
        objects[0].id = 7;
        objects[0].modelKey = 0x10;
        objects[0].shift = 2;
        objects[0].namedValues = {{"gear", 1.0f}};
        objects[0].hasControlValues = 1;
        objects[1].id = 9;
        objects[1].modelKey = 0x20;
        objects[1].transform = 1;
        objects[1].hasViewPosition = true;
        objects[1].viewPosition[0] = 3.0f;
        objects[1].viewPosition[1] = 4.0f;
        objects[1].viewPosition[2] = 50.0f;
        objects[1].hasViewRotation = true;
        const float quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        std::copy(quarter, quarter + 9, objects[1].viewRotation);
        frame.catalogue = &catalogue;
        frame.mode = 1;
        frame.axesGiven = true;
        frame.modelLimit = 127;
        frame.transforms = &transforms;
    }
    std::string place(uint32_t index)
    {
        placer.place(frame, objects, index, report, models);
        return report.reason;
    }

    test::CodeCatalogue catalogue;
    std::vector<CaptureTransform> transforms;
    std::vector<TitleObject> objects;
    ObjectPlacer::Frame frame;
    ObjectPlacer placer;
    ObjectReport report;
    std::vector<ObjectModel> models;
};

// A filler of draw blocks that fills nothing, standing for the package's.
class NoFiller final : public ModelDrawFiller {
public:
    void fillDraw(const ModelDrawContext&, ModelDrawBlock&) const override {}
};

TEST(ObjectPlacementTest, TwoObjectsPlaced)
{
    ObjectScene scene;
    scene.catalogue.filler = std::make_shared<NoFiller>();
    EXPECT_EQ(scene.place(0), "");
    EXPECT_TRUE(scene.report.placed);
    EXPECT_EQ(scene.report.entry, "rover");
    EXPECT_EQ(scene.report.package, "rover_pkg");
    EXPECT_EQ(scene.report.scaleLevel, 2u);
    ASSERT_EQ(scene.report.values.size(), 1u);
    EXPECT_FLOAT_EQ(scene.report.screenGap, -1.0f);
    EXPECT_EQ(scene.place(1), "");
    EXPECT_NEAR(scene.report.screenGap, 7.0 * 256.0 / 50.0, 1e-4);
    ASSERT_EQ(scene.models.size(), 2u);

    // The rover: 100 units ahead of the camera, its origin half a metre (one unit) back.
    const ObjectModel& rover = scene.models[0];
    EXPECT_EQ(rover.identity, 0x0181AF1500000007ull);
    EXPECT_DOUBLE_EQ(rover.pose.position[0], 5.0);
    EXPECT_DOUBLE_EQ(rover.pose.position[2], 99.0);
    EXPECT_FLOAT_EQ(rover.pose.scale, 2.0f);
    EXPECT_FLOAT_EQ(rover.pose.rotation[0], 1.0f);
    EXPECT_TRUE(rover.restartControls);
    EXPECT_EQ(rover.filler, scene.catalogue.filler) << "the pose's filler of its draw blocks";

    // The tug where the title says it is, turned as it says.
    const ObjectModel& tug = scene.models[1];
    EXPECT_EQ(tug.identity, 0x016526B000000009ull);
    EXPECT_EQ(tug.object, 1u);
    EXPECT_DOUBLE_EQ(tug.pose.position[0], 8.0);
    EXPECT_DOUBLE_EQ(tug.pose.position[1], 4.0);
    EXPECT_DOUBLE_EQ(tug.pose.position[2], 49.0);
    EXPECT_FLOAT_EQ(tug.pose.rotation[1], 1.0f);
    EXPECT_FLOAT_EQ(tug.pose.rotation[3], -1.0f);
}

// The paint: the livery the title names, else the paint of the windows its primitives
// sampled; drawn from a farther record, those of its own model's faces or none, said so.
TEST(ObjectPlacementTest, PaintByLiveryOrBySamplesAndFromAFartherRecord)
{
    ObjectScene scene;
    const std::vector<std::vector<PaintArea>> samples = {{PaintArea{}, PaintArea{}}, {PaintArea{}}};
    scene.frame.samples = &samples;
    scene.frame.liveries = false;
    const uint16_t vram[4] = {};
    scene.frame.vram = vram;
    scene.frame.vramWords = 4;
    scene.objects[1].livery = "dusk";
    EXPECT_EQ(scene.place(0), "");
    EXPECT_EQ(scene.report.source, "painted from 2 windows; no livery named");
    EXPECT_EQ(scene.models[0].paint, scene.catalogue.painted);
    EXPECT_EQ(scene.models[0].livery, -1);
    EXPECT_EQ(scene.place(1), "");
    EXPECT_EQ(scene.report.source, "the livery dusk");
    EXPECT_EQ(scene.models[1].paint, scene.catalogue.livery);
    EXPECT_EQ(scene.models[1].livery, 1);
    ASSERT_EQ(scene.catalogue.paintAsks.size(), 2u);
    const PaintAsk& ask = scene.catalogue.paintAsks[1];
    EXPECT_EQ(ask.package, "tug_pkg");
    EXPECT_EQ(ask.entry, "tug");
    EXPECT_EQ(ask.modelKey, 0x20u);
    EXPECT_EQ(ask.objectId, 9u);
    EXPECT_FALSE(ask.liveries);
    EXPECT_EQ(ask.vram, vram) << "the frame's video memory, where the samples' palettes are read";
    EXPECT_EQ(ask.vramWords, 4u);

    // From a farther record: by its own model's faces when the title read them, else by none.
    scene.objects[0].fromFartherRecord = 1;
    scene.objects[0].fartherFaces.resize(3);
    scene.objects[0].fartherFaces[2] = {0x01000140, 16, 480, 8, {3, 4, 250, 255}, 5};
    EXPECT_EQ(scene.place(0), "");
    EXPECT_EQ(scene.report.source, "drawn from a farther record of its model, placed by its own model's faces (3 "
                                   "places, the title's read): painted from 3 windows; no livery named");
    const PaintArea& window = scene.catalogue.paintSamples.back().at(2);
    EXPECT_EQ(window.count, 5u);
    EXPECT_EQ((std::vector<int>{window.pageX, window.pageY, window.paletteX, window.paletteY, window.depth, window.uMin,
                                window.vMin, window.uMax, window.vMax}),
              (std::vector<int>{0x140, 0x100, 16, 480, 8, 3, 4, 250, 255}));
    EXPECT_EQ(scene.catalogue.paintSamples.back().at(0).count, 1u) << "a place of no count is one primitive";
    scene.objects[0].fartherFaces.clear();
    EXPECT_EQ(scene.place(0), "");
    EXPECT_EQ(scene.report.source, "drawn from a farther record of its model, its primitives not its faces: "
                                   "painted from 0 windows; no livery named");
}

TEST(ObjectPlacementTest, RefusalsInTheirOrder)
{
    struct Case {
        const char* name;
        void (*change)(ObjectScene&);
        const char* reason;
    };
    const Case cases[] = {
        {"console, even without a key",
         [](ObjectScene& s) {
             s.frame.mode = 0;
             s.objects[0].modelKey = 0;
         },
         "modern.objects is console"},
        {"a body the title draws", [](ObjectScene& s) { s.objects[0].body = 1; },
         "a body the title draws itself (body 0)"},
        {"the caller's reason", [](ObjectScene& s) { s.frame.reason = "no camera was fitted"; },
         "no camera was fitted"},
        {"unvouched before the key",
         [](ObjectScene& s) {
             s.objects[0].unvouched = "its record moved";
             s.objects[0].modelKey = 0;
         },
         "the title could not vouch for its read: its record moved"},
        {"no key", [](ObjectScene& s) { s.objects[0].modelKey = 0; }, "the title did not name its model"},
        {"no entry", [](ObjectScene& s) { s.objects[0].modelKey = 0x99; }, "no registry entry has its key"},
        {"no registry", [](ObjectScene& s) { s.catalogue.registry = false; }, "the title has no model registry"},
        {"no axes", [](ObjectScene& s) { s.frame.axesGiven = false; },
         "the registry does not say how the title's object axes lie in a model's (`axes`)"},
        {"no package", [](ObjectScene& s) { s.objects[0].modelKey = 0x30; }, "the registry has no package for modern"},
        {"loading", [](ObjectScene& s) { s.objects[0].modelKey = 0x40; }, "its package is still loading"},
        {"failed", [](ObjectScene& s) { s.objects[0].modelKey = 0x50; },
         "its package did not load: the glTF has no scene"},
        {"transform", [](ObjectScene& s) { s.objects[0].transform = 2; }, "its transform is not in the frame"},
        {"full", [](ObjectScene& s) { s.frame.modelLimit = 0; },
         "more models than the backend draws a frame (SceneResolve::Caps::maxModels)"},
        {"camera position", [](ObjectScene& s) { s.transforms[0].hasTitlePosition = 0; },
         "the world's camera was not known when it was drawn"},
        {"stage units after the camera",
         [](ObjectScene& s) {
             s.objects[0].modelKey = 0x60;
             s.transforms[0].hasTitleRotation = 0;
         },
         "the world's camera was not known when it was drawn"},
        {"stage units", [](ObjectScene& s) { s.objects[0].modelKey = 0x60; },
         "its package's units_per_metre is 0 (the stage's own) and the frame says no metres per unit"},
    };
    for (const Case& c : cases) {
        ObjectScene scene;
        c.change(scene);
        EXPECT_EQ(scene.place(0), c.reason) << c.name;
        EXPECT_FALSE(scene.report.placed) << c.name;
        EXPECT_TRUE(scene.models.empty()) << c.name;
    }

    ObjectScene named;
    named.objects[0].modelKey = 0x40;
    named.place(0);
    EXPECT_EQ(named.report.entry, "slow");
    EXPECT_EQ(named.report.package, "slow_pkg");
    ObjectScene stage;
    stage.objects[0].modelKey = 0x60;
    stage.frame.metresPerUnit = 0.25f;
    EXPECT_EQ(stage.place(0), "");
    EXPECT_FLOAT_EQ(stage.models[0].pose.scale, 4.0f);
}

TEST(ObjectPlacementTest, PackageChoiceAndControlsAgeInTheTitlesTime)
{
    ObjectScene scene;
    scene.objects[0].modelKey = 0x70;
    scene.catalogue.preferred = 2;
    EXPECT_EQ(scene.place(0), "its package is still loading");
    EXPECT_EQ(scene.report.package, "trio_c");
    ASSERT_EQ(scene.catalogue.schemesAsked.size(), 1u);
    EXPECT_EQ(scene.catalogue.schemesAsked[0], (std::vector<std::string>{"trio_a", "trio_b", "trio_c"}));

    // The choice sticks for two seconds of the title's time, then is made afresh.
    scene.catalogue.preferred = 0;
    scene.frame.seconds = 2.0;
    scene.place(0);
    EXPECT_EQ(scene.report.package, "trio_c");
    scene.frame.seconds = 4.5;
    EXPECT_EQ(scene.place(0), "");
    EXPECT_EQ(scene.report.package, "trio_a");
    ASSERT_EQ(scene.models.size(), 1u);
    EXPECT_TRUE(scene.models[0].restartControls);

    // Drawn 1.5 seconds later its controls continue; 2.5 seconds later they restart.
    scene.frame.seconds = 6.0;
    scene.place(0);
    EXPECT_FALSE(scene.models.back().restartControls);
    scene.frame.seconds = 8.5;
    scene.place(0);
    EXPECT_TRUE(scene.models.back().restartControls);
    EXPECT_EQ(scene.models.back().controls, controlKey(7, "trio_a"));
}

// As the camera turns, a still object's turn carried from the console's 4.12 matrices strays
// by a few steps: the turn it was held at stays, to the bit, until it has turned further, and
// an object not drawn for two seconds takes its turn afresh.
TEST(ObjectPlacementTest, AStillObjectKeepsItsTurnThroughTheConsolesRounding)
{
    ObjectScene scene;
    // clang-format off
    const struct {
        const char* what;
        double seconds;
        int16_t stray; // the turn's cross terms, in 1/4096 steps
        int32_t heldFrom; // the case whose turn it is held at, or -1: its own
    } cases[] = {
        {"the first frame", 0.0, 0, -1},
        {"five steps off", 1.0 / 60, 5, 0},
        {"seven steps the other way", 2.0 / 60, -7, 0},
        {"twenty steps: turned", 3.0 / 60, 20, -1},
        {"eight steps back from there", 4.0 / 60, 12, 3},
        {"not drawn for 2.5 s: afresh", 2.6, 14, -1},
    };
    // clang-format on
    std::vector<std::array<float, 9>> turns;
    for (const auto& c : cases) {
        scene.frame.seconds = c.seconds;
        CaptureTransform& t = scene.transforms[0];
        t.rotation[2] = c.stray;
        t.rotation[6] = int16_t(-c.stray);
        ASSERT_EQ(scene.place(0), "") << c.what;
        const ModelPose& pose = scene.models.back().pose;
        std::array<float, 9> turn;
        std::copy(std::begin(pose.rotation), std::end(pose.rotation), turn.begin());
        turns.push_back(turn);
        if (c.heldFrom >= 0) {
            EXPECT_EQ(turn, turns[size_t(c.heldFrom)]) << c.what;
        } else {
            EXPECT_NEAR(turn[6], float(c.stray) / 4096.0f, 1e-6f) << c.what << ": the console's own turn";
        }
    }
}

TEST(ObjectPlacementTest, TitleClock)
{
    TitleClock clock;
    EXPECT_DOUBLE_EQ(clock.advance(100, false, false), 0.0);
    EXPECT_DOUBLE_EQ(clock.advance(103, false, false), 0.05);
    EXPECT_DOUBLE_EQ(clock.advance(103, false, false), 0.0);
    EXPECT_DOUBLE_EQ(clock.advance(203, false, false), 0.25);
    EXPECT_DOUBLE_EQ(clock.advance(213, false, true), 0.0);
    EXPECT_DOUBLE_EQ(clock.advance(218, true, false), 0.1);
    EXPECT_DOUBLE_EQ(clock.seconds, 0.4);
    EXPECT_DOUBLE_EQ(clock.advance(5, false, false), 0.0); // a counter that went back
    EXPECT_EQ(clock.lastFrame, 5u);
}

TEST(ObjectPlacementTest, ConsoleLightWords)
{
    ModelPoseAnswer answer;
    answer.lightMatrix[0] = 1.0f;
    answer.colourMatrix[4] = 0.5f;
    answer.backColour[2] = 0.25f;
    const std::string head = "console light (%s; in the GPU's modulation, 1 the texel): lights (world) 1.0000 0.0000 "
                             "0.0000 | 0.0000 0.0000 0.0000 | 0.0000 0.0000 0.0000; colours 0.0000 0.0000 0.0000 | "
                             "0.0000 0.5000 0.0000 | 0.0000 0.0000 0.0000; back 0.0000 0.0000 0.2500";
    const auto with = [&](const char* op) {
        std::string text = head;
        return text.replace(text.find("%s"), 2, op);
    };
    EXPECT_EQ(consoleLightText(answer), with("no GTE light"));
    answer.lightOp = 0x20;
    EXPECT_EQ(consoleLightText(answer),
              with("NCT") + "; its ops not counted (a replay: the trace carries the light, not the count)");
    answer.lightOp = 0x3F;
    answer.opsCounted = 9;
    answer.opsOtherLight = 2;
    answer.otherLight = "light matrix, back colour";
    EXPECT_EQ(consoleLightText(answer), with("NCCT") +
                                            "; 9 normal-colour ops under its transforms, 2 of them under another "
                                            "light than this (another light matrix, back colour)");
    answer.lightOp = 0x2A; // not a normal-colour operation
    EXPECT_EQ(consoleLightText(answer).substr(0, 30), "console light (no GTE light; i");
}

TEST(ObjectPlacementTest, ExhaustsLeaveTheirPartsOut)
{
    ObjectScene scene;
    scene.catalogue.entries[0].parts = 1u << 11 | 1u << 13 | 1u << 14; // exhaust, smoke, flame
    scene.catalogue.entries[1].parts = 1u << 11;
    scene.catalogue.exhausts.insert("rover_pkg");
    EXPECT_EQ(scene.place(0), "");
    EXPECT_EQ(scene.placer.leftOutParts, 1u << 11 | 1u << 14) << "its exhausts stand for its exhaust and flame";
    scene.placer.leftOutParts = 0;
    EXPECT_EQ(scene.place(1), "");
    EXPECT_EQ(scene.placer.leftOutParts, 0u) << "the tug has no exhausts";
}

TEST(ObjectPlacementTest, InstanceCap)
{
    std::vector<int32_t> instances = {-1, -1, -1, 2, -1, -1, 9};
    const std::vector<bool> assets = {true, true, true, true, false, true, true};
    EXPECT_EQ(capInstances(instances, assets, 2), 2);
    EXPECT_EQ(instances, (std::vector<int32_t>{-1, -1, -2, -2, -1, -2, -2}));
}

} // namespace
} // namespace qv
