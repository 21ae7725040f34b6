#include "model/memory_package.h"
#include "model/model_asset.h"
#include "model/model_packages.h"
#include "model/model_pose.h"
#include "model/model_registry.h"
#include "model/package_fixture.h"
#include "model/placed_model.h"
#include "model/registry_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace qv {
namespace {

constexpr double pi = 3.14159265358979323846;

// The fixture's model with two coarser levels of the fin, described with controls that a
// schedule, drives, a nozzle and a motor follow.
const char* const kPlaneTxt = R"(version 1
name Test plane
gltf plane.gltf
lod 0.4 0.15
lod_band 0.12
shadow_level 2
control flap 0 1
control power 0 1
control gear 0 1
schedule gear by power lag 1 0:0 1:1
part Rudder
drive Flap by flap morph down 0:0 1:1
drive Fin by gear rot axis 0 0 1 0:0 1:90
drive Paint heat by power 0:1 1:3
nozzle jet 0 0 -1 0.5 exit power 0:0.5 1:1 depth 0.2 flame power
motor smoke 0 0 -2 0.3 by power
)";

std::string planeGltf()
{
    std::string text = test::kPackageGltf;
    const std::string children = "\"children\": [1, 2]";
    text.replace(text.find(children), children.size(), "\"children\": [1, 2, 3, 4]");
    const std::string flap = R"({"name": "Flap", "mesh": 1, "scale": [-1, 1, 1]})";
    text.replace(text.find(flap), flap.size(),
                 flap + R"(, {"name": "Fin_LOD1", "mesh": 0}, {"name": "Fin_LOD2", "mesh": 0})");
    return text;
}

// A registry that includes its stores, binds the plane's controls to the title's values and
// hangs two stores on the plane's fin; one package for all three, read through the registry
// of packages.
struct Scenario {
    test::TempFolder folder;
    ModelRegistry registry;
    std::unique_ptr<ModelPackages> packages;
    ModelPackages::Entry package;

    Scenario()
    {
        test::writeText(folder.root() / "models.txt", "axes +x -z +y\n"
                                                      "include stores.txt\n"
                                                      "model plane key=1a2b\n"
                                                      "package modern pk\n"
                                                      "bind flap airspeed 0:1 100:0\n"
                                                      "bind power throttle 0:0 1:1\n"
                                                      "model tank key=77\n"
                                                      "package modern pk\n"
                                                      "station 1 Fin plane\n");
        test::writeText(folder.root() / "stores.txt", "model pod key=88\n"
                                                      "package modern pk\n"
                                                      "station 2 Fin plane\n");
        EXPECT_TRUE(registry.load((folder.root() / "models.txt").string()));
        EXPECT_TRUE(registry.notes.empty()) << registry.notes.front();

        auto files = std::make_shared<test::MemoryPackage>("pk");
        files->files = test::packageFiles(test::pngHeader(2, 2), test::pngHeader(4, 4),
                                          {'I', 'D', 'X', 2, 2, 1, 2, 3, 15});
        files->files["aircraft.txt"] = test::bytesOf(kPlaneTxt);
        files->files["plane.gltf"] = test::bytesOf(planeGltf());
        const std::string name = (folder.root() / "pk").generic_string();
        PackageServices services;
        services.resolve = [files, name](const std::string& asked, PackageResolution& out) {
            out = PackageResolution();
            out.source = files;
            return asked == name;
        };
        services.decodePng = test::decodeIndices;
        packages = std::make_unique<ModelPackages>(services);
        package = packages->request(registry.findKey(0x1a2b)->modernPackage);
        EXPECT_EQ(package->wait(std::chrono::seconds(20)), 1) << package->error;
    }
};

std::array<float, 16> rotationZ(double degrees, float tx)
{
    const float c = float(std::cos(degrees * pi / 180)), s = float(std::sin(degrees * pi / 180));
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, tx, 0, 0, 1};
}

TEST(PlacedModelTest, ARegistryPosesAPackageOverARunOfFrames)
{
    Scenario scene;
    const AircraftDescription& description = scene.package->description;
    const ModelAsset& asset = *scene.package->asset;
    ASSERT_EQ(asset.levelCount, 3);
    const ModelRegistry::Entry& plane = *scene.registry.findKey(0x1a2b);
    const int32_t fin = asset.findNode("Fin");
    const int32_t paint = asset.findMaterial("Paint");
    ASSERT_GE(fin, 0);
    ASSERT_GE(paint, 0);

    struct Frame {
        bool live;
        float airspeed, throttle;
        bool snap;
        float flap, power, gear;
    };
    const double e1 = std::exp(-1.0);
    const std::vector<Frame> frames = {
        {true, 0, 0, true, 1, 0, 0},
        {true, 50, 1, false, 0.5f, 1, float(1 - e1)},
        {true, 50, 1, false, 0.5f, 1, float(1 - e1 * e1)},
        // The title's values are not live: the bound controls return to rest; the gear falls.
        {false, 0, 0, false, 0, 0, float((1 - e1 * e1) * e1)},
    };
    std::vector<float> values;
    for (size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        SCOPED_TRACE("frame " + std::to_string(f));
        const std::vector<NamedValue> title = {test::named("airspeed", frame.airspeed),
                                               test::named("throttle", frame.throttle)};
        applyRegistryControls(description, plane, frame.live ? &title : nullptr, values);
        description.advanceSchedules(values, 1.0f, frame.snap);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_FLOAT_EQ(values[0], frame.flap);
        EXPECT_FLOAT_EQ(values[1], frame.power);
        EXPECT_NEAR(values[2], frame.gear, 1e-6);

        PlacedModel model;
        model.asset = scene.package->asset;
        std::vector<float> parts(description.parts.size(), 0.0f);
        PoseInputs inputs;
        inputs.parts = &description.parts;
        inputs.partValues = &parts;
        inputs.controls = &description.controls;
        inputs.controlValues = &values;
        inputs.drives = &description.drives;
        inputs.nozzles = &description.nozzles;
        inputs.motors = &description.motors;
        int32_t unresolved = -1;
        poseModel(asset, inputs, model, unresolved);
        EXPECT_EQ(unresolved, 1); // the rudder

        // The fin turns about z by the gear's 90 degrees, standing 2 along x from the body.
        ASSERT_EQ(model.nodePoses.size(), asset.nodes.size() * 16);
        const std::array<float, 16> expected = rotationZ(90.0 * frame.gear, 2);
        for (size_t k = 0; k < 16; ++k)
            EXPECT_NEAR(model.nodePoses[size_t(fin) * 16 + k], expected[k], 1e-5) << k;
        std::array<double, 16> finMatrix;
        ASSERT_TRUE(model.nodeMatrix("Fin", finMatrix));
        EXPECT_NEAR(finMatrix[12], 2.0, 1e-6);
        // The flap's morph follows the flap; the paint's heat the power.
        ASSERT_EQ(model.morphWeights.size(), 1u);
        EXPECT_FLOAT_EQ(model.morphWeights[0], frame.flap);
        ASSERT_EQ(model.materialFactors.size(), asset.materials.size() * 4);
        EXPECT_FLOAT_EQ(model.materialFactors[size_t(paint) * 4 + 2], 1 + 2 * frame.power);
        EXPECT_FLOAT_EQ(model.materialFactors[size_t(paint) * 4 + 0], 1);
        // The nozzle's exit opens with the power and its flame burns with it.
        ASSERT_EQ(model.nozzles.size(), 1u);
        ASSERT_EQ(model.exhausts.size(), 1u);
        EXPECT_FLOAT_EQ(model.nozzles[0].exit, 0.5f + 0.5f * frame.power);
        EXPECT_FLOAT_EQ(model.nozzles[0].flame, 0);
        EXPECT_FLOAT_EQ(model.exhausts[0].flame, frame.power);
        EXPECT_FLOAT_EQ(model.exhausts[0].depth, 0.2f);
        ASSERT_EQ(model.motors.size(), 1u);
        EXPECT_FLOAT_EQ(model.motors[0].value, frame.power);
        EXPECT_EQ(model.motors[0].motor, &description.motors[0]);
    }

    // Seen from farther away the model draws coarser levels, and near a threshold two levels
    // cross-fade.
    PlacedModel model;
    model.asset = scene.package->asset;
    double centre[3], radius = 0;
    model.bounds(centre, radius);
    ASSERT_GT(radius, 0);
    const float s = 300, d = 240;
    struct Distance {
        float size;
        int32_t lod, next;
    };
    for (const Distance& at : std::vector<Distance>{{0.5f, 0, -1}, {0.42f, 0, 1}, {0.2f, 1, -1}, {0.01f, 2, -1}}) {
        LodCamera camera;
        camera.position[2] = float(centre[2] - radius * 2 * s / (at.size * d));
        camera.position[0] = float(centre[0]);
        camera.position[1] = float(centre[1]);
        model.fitLod(description, camera, s, d);
        EXPECT_EQ(model.lod, at.lod) << at.size;
        EXPECT_EQ(model.lodNext, at.next) << at.size;
        if (at.next >= 0) {
            const double hi = 0.4 * 1.12, lo = 0.4 / 1.12;
            const double h = std::log(hi / at.size) / std::log(hi / lo);
            EXPECT_NEAR(model.lodBlend, h * h * (3 - 2 * h), 1e-4);
        } else {
            EXPECT_EQ(model.lodBlend, 0);
        }
    }
    // Behind the camera: the last level.
    LodCamera behind;
    behind.position[2] = float(centre[2] + 10);
    model.fitLod(description, behind, s, d);
    EXPECT_EQ(model.lod, 2);
}

TEST(PlacedModelTest, PickLodFollowsItsThresholdsAndBand)
{
    const float thresholds[] = {0.4f, 0.15f};
    struct Case {
        float size;
        float band;
        int32_t levels;
        LodChoice choice;
    };
    const double h = std::log(0.448 / 0.42) / std::log(0.448 / (0.4 / 1.12));
    const std::vector<Case> cases = {
        {0.5f, 0.12f, 3, {0, -1, 0}},  {0.42f, 0.12f, 3, {0, 1, float(h * h * (3 - 2 * h))}},
        {0.01f, 0.12f, 3, {2, -1, 0}}, {0.01f, 0.12f, 2, {1, -1, 0}},
        {0.42f, 0.0f, 3, {0, -1, 0}},  {0.0f, 0.12f, 3, {2, -1, 0}},
        {0.01f, 0.12f, 1, {0, -1, 0}}, {0.14f, 0.12f, 3, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        const LodChoice got = pickLod(c.size, thresholds, 2, c.band, c.levels);
        EXPECT_EQ(got.level, c.choice.level) << c.size << " " << c.levels;
        EXPECT_EQ(got.next, c.choice.next) << c.size;
        if (c.size == 0.14f) {
            EXPECT_GT(got.weight, 0.5f); // nearer the lower edge of the band
            continue;
        }
        EXPECT_NEAR(got.weight, c.choice.weight, 1e-6) << c.size;
    }
}

} // namespace
} // namespace qv
