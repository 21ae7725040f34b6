#include "world/bodies/body_rest.h"
#include "world/bodies/ground_rest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace qv {
namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

// A square ground plane at elevation `rise` (y is down) that climbs by `slope` along z,
// 40 units a side about the origin.
std::vector<std::array<Vector3, 3>> plane(double rise, double slope)
{
    const auto at = [&](double x, double z) { return Vector3{x, -rise - slope * z, z}; };
    return {{at(-20, -20), at(20, -20), at(20, 20)}, {at(-20, -20), at(20, 20), at(-20, 20)}};
}

// A road at elevation 0 under a bridge 1 m up that climbs by `slope`; one metre a unit.
struct Ground {
    std::vector<std::array<Vector3, 3>> road = plane(0.0, 0.0);
    std::vector<std::array<Vector3, 3>> bridge;
    GroundIndex index;

    explicit Ground(double slope) : bridge(plane(1.0, slope))
    {
        EXPECT_TRUE(index.rebuild({{1, &road}, {2, &bridge}}, {0, 1, 0}));
    }
};

// Four wheels 30 cm under the body's origin, its body frame's y pointing down.
RestContacts fourWheels()
{
    RestContacts set;
    set.contacts = {{"fl", {-1, 0.3, 2}}, {"fr", {1, 0.3, 2}}, {"rl", {-1, 0.3, -2}}, {"rr", {1, 0.3, -2}}};
    return set;
}

// A body whose wheels sink `sink` metres into the bridge at z = 0, its shell posed at rest.
WorldBody bodyOnBridge(double sink)
{
    WorldBody body;
    body.id = 7;
    body.modelKey = 11;
    body.position = {0, -1.0 - 0.3 + sink, 0};
    body.ground.present = 1;
    body.nodes = {{"shell", {0, 0, 0, 1}, {}, {}}};
    body.ground.nodes = body.nodes;
    return body;
}

const SprungPart shell = {"shell", {{0, 0.2, 1}, {0, 0.2, -1}}, 0.0};

TEST(GroundRestTest, ABodyOverABridgeAboveARoadRestsOnTheBridge)
{
    const double slope = 0.05;
    Ground ground(slope);
    WorldBody body = bodyOnBridge(0.1);
    RestSpring spring;
    RestResult r;
    solveGroundRest(r, ground.index, fourWheels(), 1.0, true, body, &shell, spring, 0.0, 0.0);
    ASSERT_TRUE(r.solved) << (r.failure ? r.failure : "");
    EXPECT_EQ(r.refusal, nullptr);
    EXPECT_EQ(r.contactsUsed, 4);
    // Placed flat on the climbing bridge: the front wheels sink deeper than the back.
    EXPECT_NEAR(r.gapsPlaced[0], -0.1 - 2 * slope, 1e-9);
    EXPECT_NEAR(r.gapsPlaced[2], -0.1 + 2 * slope, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r.gapsRested[i], 0.0, 1e-5) << i;
    EXPECT_NEAR(r.turn, std::atan(slope) * degrees, 1e-3);
    EXPECT_NEAR(r.lift, 0.1, 2e-3) << "lifted onto the bridge, not dropped a metre to the road";
    EXPECT_EQ(r.contactsNearAnotherSurface, 0) << "the road lies a metre under the bridge";
    EXPECT_TRUE(r.undersideMeasured);
    EXPECT_TRUE(r.heightsKnown);
    EXPECT_NEAR(r.heightsDrawn[0], 1.3, 2e-3);
    // Committed: the body now climbs with the bridge.
    EXPECT_NEAR(body.position[1], -1.3, 2e-3);
    EXPECT_NEAR(body.rotation[7], -std::sin(std::atan(slope)), 1e-5) << "its z axis rises with the bridge";
}

TEST(GroundRestTest, FailuresBeforeAnyRest)
{
    Ground ground(0.0);
    GroundIndex empty;
    RestContacts two;
    two.contacts = {{"l", {-1, 0.3, 0}}, {"r", {1, 0.3, 0}}};
    RestContacts inLine;
    inLine.contacts = {{"a", {0, 0.3, -1}}, {"b", {0, 0.3, 0}}, {"c", {0, 0.3, 1}}};
    RestContacts farOut = fourWheels();
    farOut.contacts[1].point = {30, 0.3, 2};
    struct Case {
        const char* what;
        const GroundIndex* ground;
        RestContacts set;
        bool stated;
        const char* failure;
        const char* contact;
    };
    const Case cases[] = {
        {"no stated ground, over ground", &ground.index, fourWheels(), false, "the title says nothing of its ground",
         ""},
        {"no drawn ground", &empty, fourWheels(), true, "the folder draws no ground to rest on", ""},
        {"two contacts", &ground.index, two, true, "fewer than three contacts", ""},
        {"contacts on a line", &ground.index, inLine, true, "its contacts lie in a line", ""},
        {"a wheel off the ground", &ground.index, farOut, true, "a contact has no drawn ground near it", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBody body = bodyOnBridge(0.1);
        body.ground.present = c.stated;
        const WorldBody before = body;
        RestSpring spring;
        spring.valid = true;
        RestResult r;
        solveGroundRest(r, *c.ground, c.set, 1.0, true, body, nullptr, spring, 0.0, 3.0);
        EXPECT_FALSE(r.solved);
        EXPECT_STREQ(r.failure, c.failure);
        EXPECT_EQ(r.contactWithoutGround, c.contact);
        EXPECT_EQ(body.position, before.position) << "a failed rest leaves the body";
        EXPECT_EQ(body.rotation, before.rotation);
        EXPECT_TRUE(spring.valid) << "and its spring";
    }
}

TEST(GroundRestTest, NumbersWithoutACellFindNoGround)
{
    Ground ground(0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Vector3 position;
        float attitude;
    };
    const Case cases[] = {
        {"far beyond any cell", {1e300, -1.3, 0}, 1.0f},
        {"not a number", {nan, -1.3, 0}, 1.0f},
        {"an attitude that is not a number", {0, -1.3, 0}, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBody body = bodyOnBridge(0.0);
        body.position = c.position;
        body.rotation.fill(c.attitude);
        body.ground.unsprung = body.rotation;
        const WorldBody before = body;
        RestSpring spring;
        RestResult r;
        solveGroundRest(r, ground.index, fourWheels(), 1.0, true, body, &shell, spring, 0.0, 3.0);
        EXPECT_FALSE(r.solved);
        EXPECT_EQ(std::memcmp(body.position.data(), before.position.data(), sizeof body.position), 0)
            << "the body is left where the title put it";
    }
}

TEST(GroundRestTest, TwelveContactsUseTheFirstEight)
{
    Ground ground(0.0);
    RestContacts twelve;
    for (int i = 0; i < 12; ++i)
        twelve.contacts.push_back({"c" + std::to_string(i), {double(i % 4) - 1.5, 0.3, double(i / 4) - 1.0}});
    WorldBody body = bodyOnBridge(0.0);
    RestSpring spring;
    RestResult r;
    solveGroundRest(r, ground.index, twelve, 1.0, true, body, nullptr, spring, 0.0, 0.0);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.contactsUsed, 8);
    EXPECT_NEAR(r.lift, 0.0, 1e-6);
    EXPECT_NEAR(r.turn, 0.0, 1e-3);
}

TEST(GroundRestTest, ALeanPastSixDegreesIsRefused)
{
    Ground ground(std::tan(6.5 / degrees));
    // The wheels also sink 30 cm: the turn is named all the same.
    WorldBody body = bodyOnBridge(0.3);
    const WorldBody before = body;
    RestSpring spring;
    spring.valid = true;
    RestResult r;
    solveGroundRest(r, ground.index, fourWheels(), 1.0, true, body, &shell, spring, 0.0, 3.0);
    ASSERT_TRUE(r.solved);
    EXPECT_STREQ(r.refusal, "it would turn it further off the title's attitude than a road does");
    EXPECT_NEAR(r.refusalTurn, 6.5, 1e-3);
    EXPECT_NEAR(r.refusalDepth, 0.3 + 2 * std::tan(6.5 / degrees), 1e-9);
    EXPECT_EQ(r.turn, 0.0);
    EXPECT_EQ(r.lift, 0.0);
    EXPECT_EQ(r.gapsRested, r.gapsPlaced);
    EXPECT_FALSE(spring.valid);
    EXPECT_EQ(body.position, before.position) << "the body keeps the title's placement";
    EXPECT_EQ(body.rotation, before.rotation);

    // Flat, but 30 cm under: the depth refuses it.
    Ground flat(0.0);
    body = bodyOnBridge(0.3);
    solveGroundRest(r, flat.index, fourWheels(), 1.0, true, body, nullptr, spring, 0.0, 3.0);
    EXPECT_STREQ(r.refusal, "a contact is further under the ground found for it than a road is");
    EXPECT_NEAR(r.refusalDepth, 0.3, 1e-9);
}

TEST(GroundRestTest, ClearanceBlendsBackTowardTheTitle)
{
    const double slope = 0.05;
    Ground ground(slope);
    struct Case {
        double clearance;
        double turn;
    };
    // 12 cm over its ground keeps the title's attitude; 5 cm takes half the turn.
    for (const Case& c : {Case{0.12, 0.0}, Case{0.05, std::atan(slope) * degrees / 2}}) {
        WorldBody body = bodyOnBridge(-c.clearance);
        body.ground.lift = c.clearance;
        RestSpring spring;
        RestResult r;
        solveGroundRest(r, ground.index, fourWheels(), 1.0, true, body, nullptr, spring, 0.0, 0.0);
        ASSERT_TRUE(r.solved);
        EXPECT_NEAR(r.clearance, c.clearance, 1e-12);
        EXPECT_NEAR(r.turn, c.turn, 2e-3) << c.clearance;
    }
}

TEST(GroundRestTest, TheSpringFollowsTheRestedAttitude)
{
    const double slope = 0.05;
    const double hz = 3.0;
    const double climb = std::atan(slope) * degrees;
    struct Case {
        const char* what;
        double dt;
        double lean;
    };
    const double omegaDt = 2 * std::numbers::pi * hz * 0.1;
    const Case cases[] = {
        // Critically damped: the lean left is (1 + ω·dt)·e^(−ω·dt) of the change.
        {"0.1 s after", 0.1, climb * (1 + omegaDt) * std::exp(-omegaDt)},
        {"0.3 s after: starts again at its target", 0.3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ground flat(0.0), climbing(slope);
        RestSpring spring;
        RestResult r;
        WorldBody body = bodyOnBridge(0.0);
        solveGroundRest(r, flat.index, fourWheels(), 1.0, true, body, &shell, spring, 1.0, hz);
        ASSERT_TRUE(spring.valid);
        EXPECT_NEAR(r.springLean, 0.0, 1e-6) << "a new spring starts at its target";
        EXPECT_EQ(r.springHz, hz);
        body = bodyOnBridge(0.0);
        solveGroundRest(r, climbing.index, fourWheels(), 1.0, true, body, &shell, spring, 1.0 + c.dt, hz);
        ASSERT_TRUE(r.solved);
        EXPECT_NEAR(r.springLean, c.lean, 2e-3);
        // Nose up is a positive pitch; the drawn shell still lags behind by the lean.
        EXPECT_NEAR(r.pitchRollRested[0], climb, 2e-3);
        EXPECT_NEAR(r.pitchRollDrawn[0], climb - c.lean, 2e-3);
        EXPECT_NEAR(r.pitchRollRested[1], 0.0, 1e-6);
    }

    // Measured only, the spring never runs.
    {
        Ground climbing(slope);
        RestSpring spring;
        spring.valid = true;
        RestResult r;
        WorldBody body = bodyOnBridge(0.0);
        solveGroundRest(r, climbing.index, fourWheels(), 1.0, false, body, &shell, spring, 1.0, hz);
        ASSERT_TRUE(r.solved);
        EXPECT_EQ(r.springHz, 0.0);
        EXPECT_FALSE(spring.valid);
        EXPECT_EQ(body.position, bodyOnBridge(0.0).position) << "nor is the body moved";
    }

    // Without a spring the shell takes the rested attitude at once.
    Ground climbing(slope);
    RestSpring spring;
    RestResult r;
    WorldBody body = bodyOnBridge(0.0);
    solveGroundRest(r, climbing.index, fourWheels(), 1.0, true, body, &shell, spring, 1.0, 0.0);
    EXPECT_EQ(r.springHz, 0.0);
    EXPECT_FALSE(spring.valid);
    EXPECT_EQ(body.nodes[0].rotation, (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(GroundRestTest, HeightsOfABodyAndItsPart)
{
    const float half = float(std::sqrt(0.5));
    // The shell turns a quarter about z round a pivot 1 along x, then moves 0.4 up (y is down).
    const std::vector<BodyPart> parts = {{"shell", {0, 0, 0, 1}, {}, {0, -5, 0}},
                                         {"shell", {0, 0, half, half}, {1, 0, 0}, {0, -0.4, 0}}};
    struct Case {
        const char* what;
        double metresPerUnit;
        const char* name;
        std::array<double, 2> heights;
    };
    const Case cases[] = {
        {"the last pose of the name", 0.5, "shell", {1.0, 1.7}},
        {"no metres a unit counts as one", 0.0, "shell", {2.0, 3.4}},
        {"a part without a pose", 0.5, "boot", {1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<double, 2> h = bodyPartHeight({0, 1, 0}, c.metresPerUnit, {0, -2, 0}, identityRotation, parts,
                                                       c.name);
        EXPECT_NEAR(h[0], c.heights[0], 1e-6);
        EXPECT_NEAR(h[1], c.heights[1], 1e-6);
    }
}

TEST(GroundRestTest, ABodyRestsThroughItsModel)
{
    // Wheels as small boxes; the rear one spans the centre line and gives two contacts.
    BodyMesh mesh;
    const auto wheel = [](const char* name, double x0, double x1, double z) {
        BodyMesh::Node node{name, {}};
        for (double x : {x0, x1})
            for (double y : {0.0, 0.3})
                node.vertices.push_back({x, -y, z});
        return node;
    };
    mesh.nodes = {wheel("fl", -1.1, -0.9, 2), wheel("fr", 0.9, 1.1, 2), wheel("rear", -1.0, 1.0, -2)};
    mesh.nodes.push_back({"shell", {{0, -0.2, 1}, {0, -0.2, -1}, {0, -1, 0}}});
    RestModel model;
    model.identity = 4711;
    model.mesh = &mesh;
    model.axes.sign[1] = -1.0f; // the model's y is up, the title's down
    BodyRest rest;
    std::vector<std::array<Vector3, 3>> flat = plane(0.0, 0.0);
    ASSERT_TRUE(rest.ground().rebuild({{9, &flat}}, {0, 1, 0}));
    WorldBody body;
    body.position = {0, -0.3 + 0.02, 0};
    body.ground.present = 1;
    body.ground.wheelNodes = {"fl", "fr", "rear", "boot"};
    body.ground.nodes = {{"fl", {0, 0, 0, 1}, {}, {}}, {"shell", {0, 0, 0, 1}, {}, {}}};
    std::string text;
    rest.restBody(body, model, 1.0, 0.0, false, 3.0, text);
    EXPECT_EQ(text.substr(0, 62), "not rested (debug.body_ground off): contacts fl fr rear- rear+");
    EXPECT_NE(text.find("; parts with no node or geometry: boot"), std::string::npos) << text;
    EXPECT_EQ(rest.counts().measuredOnly, 1u);
    EXPECT_NEAR(body.position[1], -0.28, 1e-12) << "not committing leaves the body";

    EXPECT_EQ(BodyRest::contactKey(4711, 1, true, {"wheel_fl", "wheel_fr"}), "4711 1- wheel_fl wheel_fr");
    bool negative = true;
    EXPECT_EQ(BodyRest::downAxisOf(identityRotation, {0, 0, 0}, negative), 1);
    EXPECT_FALSE(negative);
    EXPECT_EQ(BodyRest::downAxisOf({0, 0, -1, 0, 1, 0, 1, 0, 0}, {1, 0, 0}, negative), 2);
    EXPECT_FALSE(negative);
    EXPECT_EQ(BodyRest::downAxisOf({0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 0, 1}, negative), 0);
    EXPECT_TRUE(negative);

    // Not marked to rest: measured as nothing and never moved, even when committing.
    body.ground.present = 0;
    rest.restBody(body, model, 1.0, 0.0, true, 3.0, text);
    EXPECT_EQ(text,
              "as the title placed it: the title says nothing of its ground; parts with no node or geometry: boot");
    EXPECT_NEAR(body.position[1], -0.28, 1e-12);
    EXPECT_EQ(rest.counts().unsolved, 1u);
    EXPECT_EQ(rest.counts().lastFailure, "the title says nothing of its ground");
}

} // namespace
} // namespace qv
