#include "model/model_asset.h"
#include "model/model_pose.h"
#include "model/placed_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A root and a wing whose mesh carries two morph targets standing for turns about z (30
// degrees one way, 20 the other), and one material.
ModelAsset wingAsset()
{
    ModelAsset asset;
    asset.nodes.resize(2);
    asset.nodes[0].name = "Root";
    asset.nodes[0].children = {1};
    asset.nodes[1].name = "Wing";
    asset.nodes[1].parent = 0;
    asset.nodes[1].mesh = 0;
    for (ModelAsset::NodeInfo& node : asset.nodes)
        node.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    asset.nodes[0].local[13] = 3;
    ModelAsset::DerivedRotation up, down;
    up.target = 0;
    up.axis[0] = 0;
    up.axis[2] = 2;
    up.degrees = 30;
    down = up;
    down.target = 1;
    down.degrees = -20;
    asset.nodes[1].derivedRotations = {up, down};
    asset.gltf.meshes.resize(1);
    asset.gltf.meshes[0].weights = {0.25f, 0.75f};
    asset.gltf.meshes[0].targetNames = {"up", "down"};
    asset.gltf.nodes.resize(2);
    asset.morphWeightBase = {0};
    asset.morphWeightCount = 2;
    asset.materials.resize(1);
    asset.materials[0].name = "Skin";
    return asset;
}

AircraftDescription::Part part(const char* node, float x, float y, float z)
{
    AircraftDescription::Part out;
    out.node = node;
    out.axis[0] = x;
    out.axis[1] = y;
    out.axis[2] = z;
    return out;
}

AircraftDescription::Drive drive(const char* target, const char* parameter, uint8_t kind, std::vector<float> outputs)
{
    AircraftDescription::Drive out;
    out.target = target;
    out.parameter = parameter;
    out.control = "c";
    out.kind = kind;
    out.inputs = {0, 1};
    out.outputs = std::move(outputs);
    return out;
}

TEST(ModelPoseTest, DerivedRotationsTakeTheTurnTheirAxisCovers)
{
    const ModelAsset asset = wingAsset();
    struct Case {
        float value;
        float up, down;
    };
    // 0 turns both off; 15 degrees is half the up rotation's; -10 half the down one's; -40
    // is held to all of it; a turn about x has no projection on either.
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {15, 0.5f, 0}, {-10, 0, 0.5f}, {-40, 0, 1}}) {
        const std::vector<AircraftDescription::Part> parts = {part("Wing", 0, 0, 1)};
        const std::vector<float> values = {c.value};
        PoseInputs inputs;
        inputs.parts = &parts;
        inputs.partValues = &values;
        PlacedModel model;
        int32_t unresolved = -1;
        poseModel(asset, inputs, model, unresolved);
        EXPECT_EQ(unresolved, 0);
        EXPECT_EQ(model.morphWeights, (std::vector<float>{c.up, c.down})) << c.value;
        // The wing's node is not turned: the morphs stand for its turn.
        EXPECT_EQ(model.nodePoses[16 + 0], 1);
        EXPECT_EQ(model.nodePoses[16 + 13], 3);
    }
}

TEST(ModelPoseTest, PartsAndDrivesTurnMoveAndScale)
{
    ModelAsset asset = wingAsset();
    asset.nodes[1].derivedRotations.clear();
    const std::vector<AircraftDescription::Part> parts = {part("Wing", 0, 0, 1), part("Tail", 1, 0, 0)};
    const std::vector<float> partValues = {90, 5};
    AircraftDescription::Control control;
    control.name = "c";
    const std::vector<AircraftDescription::Control> controls = {control};
    const std::vector<float> controlValues = {0.5f};
    std::vector<AircraftDescription::Drive> drives = {
        drive("Skin", "heat", AircraftDescription::Parameter, {1, 5}),
        drive("Skin", "heat", AircraftDescription::Parameter, {2, 2}),
        drive("Root", "temperature", AircraftDescription::Parameter, {0, 4}),
        drive("Nowhere", "heat", AircraftDescription::Parameter, {0, 1}),
        drive("Wing", "", AircraftDescription::Move, {0, 4}),
        drive("Gone", "", AircraftDescription::Rot, {0, 4}),
        drive("Root", "down", AircraftDescription::Morph, {0, 0.5f}),
    };
    drives[4].axis[0] = 0;
    drives[4].axis[1] = 1;
    PoseInputs inputs;
    inputs.parts = &parts;
    inputs.partValues = &partValues;
    inputs.controls = &controls;
    inputs.controlValues = &controlValues;
    inputs.drives = &drives;
    PlacedModel model;
    int32_t unresolved = -1;
    poseModel(asset, inputs, model, unresolved);
    EXPECT_EQ(unresolved, 3); // the tail, the parameter drive on nothing and the turn of a missing node

    // The wing turned 90 degrees about z, then moved 2 along its own y (now the world's -x),
    // below the root 3 up.
    const float* wing = &model.nodePoses[16];
    EXPECT_NEAR(wing[0], 0, 1e-6);
    EXPECT_NEAR(wing[1], 1, 1e-6);
    EXPECT_NEAR(wing[12], -2, 1e-6);
    EXPECT_NEAR(wing[13], 3, 1e-6);
    // Two drives on one material multiply; a node drive scales the node and its children.
    EXPECT_EQ(model.materialFactors, (std::vector<float>{1, 1, 3 * 2, 1}));
    EXPECT_EQ(model.nodeFactors, (std::vector<float>{1, 2, 1, 1, 1, 2, 1, 1}));
    // A morph drive on the root reaches the wing's mesh below it; the other keeps its default.
    EXPECT_EQ(model.morphWeights, (std::vector<float>{0.25f, 0.25f}));
}

TEST(ModelPoseTest, NozzlesControlsAndSchedules)
{
    const ModelAsset asset = wingAsset();
    AircraftDescription description;
    AircraftDescription::Control thrust, gear, hatch;
    thrust.name = "thrust";
    thrust.rest = 0.25f;
    gear.name = "gear";
    gear.hi = 2;
    hatch.name = "hatch";
    description.controls = {thrust, gear, hatch};
    AircraftDescription::Nozzle flameOnly;
    flameOnly.radius = 0.4f;
    flameOnly.flameControl = "thrust";
    flameOnly.gasControl = "missing";
    flameOnly.holders = 0.3f;
    description.nozzles = {flameOnly};
    ModelRegistry::Entry entry;
    ModelRegistry::Bind byLife;
    byLife.control = "thrust";
    byLife.channels.push_back({ModelRegistry::First, "life_s", {0, 10}, {0, 1}});
    ModelRegistry::Bind bySpeed;
    bySpeed.control = "gear";
    bySpeed.channels.push_back({ModelRegistry::First, "speed_mps", {0, 10}, {0, 10}});
    entry.binds = {byLife, bySpeed};
    AircraftDescription::Drive slide = drive("Wing", "", AircraftDescription::Move, {0, 10});
    slide.control = "gear";
    slide.inputs = {0, 10};
    description.drives = {slide};

    // A store's body whose life is not given: the life bind leaves its control at rest, the
    // speed bind reads 5 m/s at 2 units a metre and is held to the control's range.
    ObjectState state;
    state.velocity[0] = 6;
    state.velocity[1] = 8;
    PlacedModel model;
    model.unitsPerMetre = 2;
    poseControls(description, asset, &entry, &state, model);
    ASSERT_EQ(model.exhausts.size(), 1u);
    EXPECT_TRUE(model.nozzles.empty()); // depth 0: no exit
    EXPECT_EQ(model.exhausts[0].flame, 0.25f);
    EXPECT_EQ(model.exhausts[0].gas, 0);
    EXPECT_EQ(model.exhausts[0].exit, 0.4f);
    EXPECT_EQ(model.exhausts[0].depth, 0.3f);
    EXPECT_EQ(model.nodePoses[16 + 12], 2); // the gear slid the wing by its value
    float speed = 0;
    ASSERT_TRUE(state.channel("speed_mps", 2, speed));
    EXPECT_EQ(speed, 5);
    float life = 0;
    EXPECT_FALSE(state.channel("life_s", 2, life));
    state.life = 4;
    ASSERT_TRUE(state.channel("life_s", 2, life));
    EXPECT_EQ(life, 4);
    float unknown = 0;
    EXPECT_FALSE(state.channel("altitude", 2, unknown));

    // A schedule with no lag and no rate reaches its goal in one step; a rate limits it to
    // its share of the range a second.
    AircraftDescription::Schedule follow;
    follow.target = "gear";
    follow.source = "thrust";
    follow.inputs = {0, 1};
    follow.outputs = {0, 2};
    description.schedules = {follow};
    std::vector<float> values = {1, 0, 0};
    description.advanceSchedules(values, 0.1f, false);
    EXPECT_EQ(values[1], 2);
    description.schedules[0].rate = 0.5f;
    values = {1, 0, 0};
    description.advanceSchedules(values, 0.5f, false);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
    std::vector<float> short_ = {1};
    description.advanceSchedules(short_, 1, true);
    EXPECT_EQ(short_, (std::vector<float>{1}));

    // A schedule finds its controls by their exact names, the later of two of one name.
    AircraftDescription::Schedule misnamed;
    misnamed.target = "Gear";
    misnamed.source = "thrust";
    description.schedules = {follow, misnamed};
    description.controls.push_back(gear);
    EXPECT_EQ(scheduleControls(description), (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {-1, 0}}));
    values = {1, 0, 0, 0};
    description.advanceSchedules(values, 0.1f, true);
    EXPECT_EQ(values, (std::vector<float>{1, 0, 0, 2}));

    const float none[3] = {0, 0, 0};
    const std::array<double, 16> identity = axisAngleMatrix(none, 45);
    EXPECT_EQ(identity, (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

} // namespace
} // namespace qv
