#include "render/scene/world_bodies.h"

#include "render/scene/code_catalogue.h"
#include "render/scene/model_catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace qv {
namespace {

constexpr float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // about z, as columns

struct BodyScene {
    BodyScene()
    {
        StationPlace station;
        station.valid = true;
        station.carrier = 7;
        station.pose.position[0] = 10.0;
        std::copy(quarterTurn, quarterTurn + 9, station.pose.rotation);
        stations.push_back(station);
        frame.catalogue = &catalogue;
        frame.mode = 1;
        frame.modelLimit = 127;
        frame.stations = &stations;
        frame.carrier = [this](int32_t id) { return id == 7 && carrierDrawn ? &carrier : nullptr; };
        body.number = 3;
        body.owner = 7;
        body.key = 0x10;
        body.position[0] = 12.0;
        body.share = 0.1f;
    }
    const std::string& place(double seconds)
    {
        frame.seconds = seconds;
        bodies.placeBodies(frame, {body}, models, texts);
        return texts[0];
    }

    test::CodeCatalogue catalogue;
    std::vector<StationPlace> stations;
    ModelPose carrier;
    bool carrierDrawn = true;
    WorldBodies::Frame frame;
    WorldBodies bodies;
    StoreBody body;
    std::vector<PlacedBody> models;
    std::vector<std::string> texts;
};

TEST(WorldBodiesTest, LeavesTheStationOverItsLeaveTime)
{
    BodyScene scene;
    // At first sight the body sits at the station, turned as the station is.
    EXPECT_EQ(scene.place(10.0), "leaving station 0, 0% of the way to its path; drawn from rover_pkg");
    ASSERT_EQ(scene.models.size(), 1u);
    const PlacedBody& first = scene.models[0];
    EXPECT_EQ(first.identity, 0x0200000000000001ull);
    EXPECT_EQ(first.entry, "rover");
    EXPECT_FLOAT_EQ(first.pose.scale, 2.0f);
    EXPECT_NEAR(first.pose.position[0], 10.0, 1e-9);
    EXPECT_NEAR(first.pose.position[2], 0.0, 1e-9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(first.pose.rotation[i], quarterTurn[i], 1e-6) << i;

    // Half a second of a 2-second leave: 84.375 % of the way from its own place (12, 0, -1:
    // its origin half a metre up at 2 units a metre, turned half about z) to the station's.
    scene.body.share = 0.14f;
    EXPECT_EQ(scene.place(10.5), "leaving station 0, 16% of the way to its path; drawn from rover_pkg");
    const PlacedBody& leaving = scene.models[0];
    EXPECT_EQ(leaving.identity, 0x0200000000000001ull);
    EXPECT_NEAR(leaving.pose.position[0], 12.0 - 0.84375 * 2.0, 1e-9);
    EXPECT_NEAR(leaving.pose.position[2], -1.0 + 0.84375, 1e-9);
    // From the station's quarter turn back toward its own half turn.
    const double angle = (180.0 - 0.84375 * 90.0) * M_PI / 180.0;
    EXPECT_NEAR(leaving.pose.rotation[0], std::cos(angle), 1e-6);
    EXPECT_NEAR(leaving.pose.rotation[1], std::sin(angle), 1e-6);
    EXPECT_NEAR(leaving.pose.rotation[8], 1.0, 1e-6);

    // Past the leave time it is drawn at its own place.
    scene.body.share = 0.15f;
    EXPECT_EQ(scene.place(11.0), "leaving station 0, 50% of the way to its path; drawn from rover_pkg");
    scene.body.share = 0.16f;
    EXPECT_EQ(scene.place(12.0), "drawn from rover_pkg");
    EXPECT_NEAR(scene.models[0].pose.position[0], 12.0, 1e-9);
    EXPECT_NEAR(scene.models[0].pose.rotation[0], -1.0, 1e-6);

    // A jump of 0.06 along its path restarts the track, at the station again.
    scene.body.share = 0.22f;
    EXPECT_EQ(scene.place(12.1), "leaving station 0, 0% of the way to its path; drawn from rover_pkg");
    EXPECT_EQ(scene.models[0].identity, 0x0200000000000002ull);

    // A station whose carrier is no longer drawn ends the leaving at once.
    scene.carrierDrawn = false;
    scene.body.share = 0.23f;
    EXPECT_EQ(scene.place(12.2), "drawn from rover_pkg");
    EXPECT_NEAR(scene.models[0].pose.position[0], 12.0, 1e-9);
}

// Matrices as columns: q times m, and q times p.
std::array<float, 9> turnedColumns(const float q[9], const float m[9])
{
    std::array<float, 9> out{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[size_t(3 * k + i)] += q[3 * j + i] * m[3 * k + j];
    return out;
}

void turnPoint(const float q[9], double p[3])
{
    const double v[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; ++i)
        p[i] = q[i] * v[0] + q[3 + i] * v[1] + q[6 + i] * v[2];
}

TEST(WorldBodiesTest, TheLeavingFollowsATurningCarrier)
{
    // Carrier, station and body turn together through the origin: about the axis the body's
    // turn onto the station is about, and about another, where the turn kept in the
    // carrier's axes must be carried back into the world's the right way round.
    const struct {
        const char* name;
        float turn[9];
    } cases[] = {
        {"a quarter turn about z", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {"a quarter turn about x", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyScene scene;
        scene.place(10.0);
        std::copy(c.turn, c.turn + 9, scene.carrier.rotation);
        const std::array<float, 9> station = turnedColumns(c.turn, quarterTurn);
        turnPoint(c.turn, scene.stations[0].pose.position);
        std::copy(station.begin(), station.end(), scene.stations[0].pose.rotation);
        turnPoint(c.turn, scene.body.position);
        std::copy(c.turn, c.turn + 9, scene.body.rotation);
        // At the same moment the body is still wholly at the station: its turned place and turn.
        EXPECT_EQ(scene.place(10.0), "leaving station 0, 0% of the way to its path; drawn from rover_pkg");
        const ModelPose& pose = scene.models[0].pose;
        double at[3] = {10.0, 0.0, 0.0};
        turnPoint(c.turn, at);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pose.position[i], at[i], 1e-9) << i;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(pose.rotation[i], station[size_t(i)], 1e-6) << i;
    }
}

TEST(WorldBodiesTest, StationChoice)
{
    BodyScene scene;
    // No leave time: never at a station.
    scene.body.key = 0x20;
    EXPECT_EQ(scene.place(1.0), "drawn from tug_pkg");

    // A shown station takes no body; nor does one out of reach (10 units at 2 units a metre).
    BodyScene shown;
    shown.stations[0].shown = true;
    EXPECT_EQ(shown.place(1.0), "drawn from rover_pkg");
    BodyScene far;
    far.body.position[0] = 20.2;
    EXPECT_EQ(far.place(1.0), "drawn from rover_pkg");

    // Of two stations in reach the nearer wins.
    BodyScene two;
    StationPlace nearer = two.stations[0];
    nearer.pose.position[0] = 11.0;
    two.stations.push_back(nearer);
    EXPECT_EQ(two.place(1.0), "leaving station 1, 0% of the way to its path; drawn from rover_pkg");
}

TEST(WorldBodiesTest, RefusalsAndPackageChoice)
{
    struct Case {
        const char* name;
        int32_t mode;
        uint64_t key;
        const char* reason;
        bool cameraKnown;
        bool registry;
        size_t held;
        float metresPerUnit;
        const char* text;
    };
    const Case cases[] = {
        {"console", 0, 0x10, nullptr, true, true, 0, 0, "modern.objects is console"},
        {"caller's reason", 1, 0x10, "no world camera", true, true, 0, 0, "no world camera"},
        {"camera", 1, 0x10, nullptr, false, true, 0, 0, "the world's camera was not known when the frame began"},
        {"no key", 1, 0x99, nullptr, true, true, 0, 0, "no registry entry has its key"},
        {"no registry", 1, 0x10, nullptr, true, false, 0, 0, "the title has no model registry"},
        {"no package", 1, 0x30, nullptr, true, true, 0, 0, "the registry has no package for modern"},
        {"loading", 1, 0x40, nullptr, true, true, 0, 0, "its package is still loading"},
        {"failed", 1, 0x50, nullptr, true, true, 0, 0, "its package did not load: the glTF has no scene"},
        {"full", 1, 0x10, nullptr, true, true, 127, 0,
         "more models than the backend draws a frame (SceneResolve::Caps::maxModels)"},
        {"stage units", 1, 0x60, nullptr, true, true, 0, 0,
         "its package's units_per_metre is 0 (the stage's own) and the frame says no metres per unit"},
        {"stage units given", 1, 0x60, nullptr, true, true, 0, 0.5f, "drawn from stage_pkg"},
        {"advanced", 2, 0x10, nullptr, true, true, 0, 0, "drawn from rover_hd"},
        {"advanced, no advanced name", 2, 0x20, nullptr, true, true, 0, 0, "drawn from tug_pkg"},
    };
    for (const Case& c : cases) {
        BodyScene scene;
        scene.stations.clear();
        scene.frame.mode = c.mode;
        scene.frame.reason = c.reason;
        scene.frame.cameraKnown = c.cameraKnown;
        scene.catalogue.registry = c.registry;
        scene.frame.modelsHeld = c.held;
        scene.frame.metresPerUnit = c.metresPerUnit;
        scene.body.key = c.key;
        EXPECT_EQ(scene.place(1.0), c.text) << c.name;
        EXPECT_EQ(scene.models.size(), std::string(c.text).rfind("drawn from", 0) == 0 ? 1u : 0u) << c.name;
    }

    // A variant's advanced package comes first in advanced mode.
    BodyScene variant;
    variant.frame.mode = 2;
    variant.body.variant = 0x11;
    variant.stations.clear();
    EXPECT_EQ(variant.place(1.0), "drawn from rover_red_hd");
    variant.frame.mode = 1;
    EXPECT_EQ(variant.place(1.0), "drawn from rover_pkg");

    // At most 32 bodies are placed.
    BodyScene many;
    many.stations.clear();
    std::vector<StoreBody> bodies(33, many.body);
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i].number = int32_t(i);
    many.frame.seconds = 1.0;
    many.bodies.placeBodies(many.frame, bodies, many.models, many.texts);
    EXPECT_EQ(many.models.size(), 32u);
    EXPECT_EQ(many.texts[32], "");
}

} // namespace
} // namespace qv
