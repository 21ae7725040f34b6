#include "world/ground/shadow_cascade.h"

#include "world/ground/look_from.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace qv {
namespace {

// A stage with shadows on, a built ground, and its camera placed by yaw and pitch.
struct CascadeRig {
    RendererOptions options;
    TerrainStage stage{TerrainStageTasks{}};

    CascadeRig()
    {
        options.terrainMode = TerrainMode::advanced;
        stage.options = &options;
        stage.constants.tSun[3] = 1;
        stage.constants.tLight[1] = 6;
        stage.constants.tMisc[0] = 6371000 / 0.25f;
        stage.constants.tDetail[0] = 80;
        stage.ground = std::make_unique<TerrainGround>();
        stage.ground->built = true;
        stage.ground->altitudeMin = 20;
        stage.ground->seaLevel = 5;
        look(0, 500, 0, 0, 0.3f);
    }

    void look(float x, float height, float z, float yaw, float pitch)
    {
        test::lookFrom(stage.camera, x, height, z, yaw, pitch);
    }

    void fit(float sx, float sy, float sz)
    {
        const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
        const float sun[3] = {sx / length, sy / length, sz / length};
        stage.fitCascades(sun);
    }
};

// Every corner of each slice of the view lies inside its cascade: light x and y within the
// map (plus the snap of at most a texel) and depth within 0 .. 1.
TEST(ShadowCascadesTest, CascadesEncloseTheirSlicesOfTheView)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1, 1), turn(-3.14159f, 3.14159f), tilt(-0.3f, 1.2f);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        CascadeRig rig;
        TerrainStage& stage = rig.stage;
        stage.h = uint16_t(120 + round * 7);
        stage.centreX = 150 + float(round);
        // Drawn one by one, last argument first, as GCC worked them out: the order a call's
        // arguments are worked out in is the compiler's.
        const float tilted = tilt(random);
        const float turned = turn(random);
        const float cz = unit(random) * 5000;
        const float height = 100 + 2000 * std::fabs(unit(random));
        const float cx = unit(random) * 5000;
        rig.look(cx, height, cz, turned, tilted);
        const float sunZ = unit(random);
        const float sunY = -0.2f - std::fabs(unit(random));
        const float sunX = unit(random);
        rig.fit(sunX, sunY, sunZ);
        const float splits[4] = {1, 3600, 16000, 150000};
        const float* r = stage.camera.rotation;
        const float fx[2] = {(float(stage.x0) - stage.centreX) / stage.h,
                             (float(stage.x1) + 1 - stage.centreX) / stage.h};
        const float fy[2] = {(float(stage.y0) - stage.centreY) / stage.h,
                             (float(stage.y1) + 1 - stage.centreY) / stage.h};
        for (int i = 0; i < 3; ++i) {
            const ShadowCascade& cascade = stage.cascades[size_t(i)];
            ASSERT_TRUE(cascade.enabled);
            const float slack = 1 + 2 / 2048.0f + 1e-4f;
            for (int n = 0; n < 8; ++n) {
                const float d = splits[i + (n >> 2)];
                float p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = stage.camera.position[k] + fx[n & 1] * d * r[k] + fy[(n >> 1) & 1] * d * r[3 + k] +
                           d * r[6 + k];
                const auto apply = [&](const float* row) {
                    return row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
                };
                EXPECT_LE(std::fabs(apply(cascade.lightX)), slack) << i;
                EXPECT_LE(std::fabs(apply(cascade.lightY)), slack) << i;
                EXPECT_GE(apply(cascade.depthRow), -1e-4f) << i;
                EXPECT_LE(apply(cascade.depthRow), 1 + 1e-4f) << i;
            }
            EXPECT_EQ(stage.constants.tCascSplit[size_t(i)], splits[i + 1]);
            EXPECT_EQ(stage.constants.tShadow[size_t(i)], cascade.texel);
            EXPECT_EQ(stage.constants.tCasc[size_t(4 * i)][0], cascade.lightX[0]);
            EXPECT_EQ(stage.constants.tCasc[size_t(4 * i + 3)][3], 1);
        }
    }
}

TEST(ShadowCascadesTest, TheSunsEdgeCases)
{
    CascadeRig rig;
    // Straight up: the right axis falls back to x.
    rig.fit(0, -1, 0);
    EXPECT_FLOAT_EQ(rig.stage.cascades[0].lightX[0] * rig.stage.cascades[0].texel * 1024, 1);
    EXPECT_EQ(rig.stage.cascades[0].lightX[1], 0);
    EXPECT_EQ(rig.stage.cascades[0].lightX[2], 0);
    // In the horizon the floor (6 degrees) raises it, so depth per height is still given ...
    rig.fit(1, 0, 0);
    EXPECT_GT(rig.stage.cascades[0].depthPerHeight, 0);
    // ... and with no floor it is 0, and the height test is skipped.
    rig.stage.constants.tLight[1] = -90;
    rig.fit(1, 0, 0);
    EXPECT_EQ(rig.stage.cascades[0].depthPerHeight, 0);
    // No shadows: nothing is fitted.
    rig.stage.constants.tSun[3] = 0;
    rig.fit(0, -1, 0);
    EXPECT_FALSE(rig.stage.cascadesOn);
    EXPECT_FALSE(rig.stage.cascades[0].enabled);
}

TEST(ShadowCascadesTest, TheFarCascadeIsHeldWhileNothingItDependsOnChanges)
{
    CascadeRig rig;
    TerrainStage& stage = rig.stage;
    const auto frame = [&] { rig.fit(0.3f, -0.8f, 0.2f); };
    frame();
    EXPECT_EQ(stage.redrawReasons[0], 1u);
    const uint64_t drawn = stage.cascadeGenerations[2];
    const ShadowCascade first = stage.cascades[2];
    const Float4 firstRow = stage.constants.tCasc[8];

    // Small moves keep it, with the record and rows of the frame it was drawn in.
    for (int i = 1; i <= 5; ++i) {
        rig.look(float(i) * 30, 500, 0, 0, 0.3f);
        frame();
        EXPECT_EQ(stage.cascadeGenerations[2], drawn);
        EXPECT_EQ(stage.cascades[2].lightX[3], first.lightX[3]);
        EXPECT_EQ(stage.constants.tCasc[8], firstRow);
    }
    EXPECT_EQ(stage.heldFar.age, 5u);
    EXPECT_EQ(stage.heldCascadeFrames, 5u);
    EXPECT_FLOAT_EQ(stage.lastHeldDistance, 150);

    struct Case {
        const char* name;
        void (*change)(CascadeRig&);
        size_t reason;
    };
    const Case cases[] = {
        {"a new ground", [](CascadeRig& r) { ++r.stage.groundGeneration; }, 1},
        {"moved more than 200 units", [](CascadeRig& r) { r.look(201, 500, 0, 0, 0.3f); }, 5},
        {"turned past a degree", [](CascadeRig& r) { r.look(0, 500, 0, 0.0175f * 1.2f, 0.3f); }, 6},
        {"the terrain detail", [](CascadeRig& r) { r.options.terrainDetail = 2; }, 7},
        {"a new projection centre", [](CascadeRig& r) { r.stage.centreX = 161; }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig fresh;
        fresh.fit(0.3f, -0.8f, 0.2f);
        const uint64_t before = fresh.stage.cascadeGenerations[2];
        c.change(fresh);
        fresh.fit(0.3f, -0.8f, 0.2f);
        EXPECT_EQ(fresh.stage.redrawReasons[c.reason], 1u);
        EXPECT_NE(fresh.stage.cascadeGenerations[2], before);
        EXPECT_EQ(fresh.stage.heldFar.age, 0u);
    }

    // A sun that turns is drawn again too.
    CascadeRig sunny;
    sunny.fit(0.3f, -0.8f, 0.2f);
    sunny.fit(0.32f, -0.8f, 0.2f);
    EXPECT_EQ(sunny.stage.redrawReasons[4], 1u);

    // Turning half a degree a frame holds it until the turn since it was drawn passes 1 degree.
    CascadeRig turning;
    turning.fit(0.3f, -0.8f, 0.2f);
    turning.look(0, 500, 0, 0.5f * 0.017453292f, 0.3f);
    turning.fit(0.3f, -0.8f, 0.2f);
    EXPECT_EQ(turning.stage.heldFar.age, 1u);
    turning.look(0, 500, 0, 1.05f * 0.017453292f, 0.3f);
    turning.fit(0.3f, -0.8f, 0.2f);
    EXPECT_EQ(turning.stage.redrawReasons[6], 1u);

    // Standing still, it is held 29 frames and drawn again at the next.
    CascadeRig still;
    for (int i = 0; i < 30; ++i)
        still.fit(0.3f, -0.8f, 0.2f);
    EXPECT_EQ(still.stage.redrawReasons[3], 0u);
    still.fit(0.3f, -0.8f, 0.2f);
    EXPECT_EQ(still.stage.redrawReasons[0], 1u);
    EXPECT_EQ(still.stage.redrawReasons[3], 1u);
    EXPECT_EQ(still.stage.heldCascadeFrames, 29u);
}

TEST(ShadowCascadesTest, CastersAreThePatchesEachCascadeReaches)
{
    CascadeRig rig;
    TerrainStage& stage = rig.stage;
    rig.fit(0.3f, -0.8f, 0.2f);
    GroundPatch near, aside;
    near.x0 = -200, near.z0 = 100, near.size = 400, near.low = 0, near.high = 30;
    aside = near;
    aside.x0 = 400000; // far off every cascade
    stage.patches = {near, aside};
    stage.selectCasters();
    ASSERT_EQ(stage.casterBits.size(), 2u);
    EXPECT_EQ(stage.casterBits[0] & 1, 1);
    EXPECT_EQ(stage.casterBits[1], 0);
    EXPECT_EQ(stage.casterCounts[0], 1u);

    // A box wholly on one side of a cascade's map, or beyond its depth, casts nothing into it.
    const ShadowCascade& cascade = stage.cascades[0];
    EXPECT_TRUE(cascade.overlapsBox(-10, 10, -30, 0, 140, 160));
    EXPECT_FALSE(cascade.overlapsBox(1e6f, 1e6f + 10, -30, 0, 140, 160));
}

// A cascade draws a near bucket's trees only where one of them may cast into its slice: a tree
// anywhere within its bucket's reach of the eye, on the ground and no taller than the tallest,
// that overlaps a cascade finds its bucket marked for it; the race's near reach leaves the near
// trees out of the far slices, and without near trees no bucket casts.
TEST(ShadowCascadesTest, ATreesBucketIsDrawnIntoTheCascadesItsTreesMayCastInto)
{
    struct Case {
        const char* name;
        float nearReach;
        std::array<uint8_t, 3> cast;
    };
    const Case cases[] = {
        {"no near trees", 0, {0, 0, 0}},
        {"a near reach of 1760 units, as in the race", 1760, {7, 6, 4}},
        {"a near reach past the middle slice", 6000, {7, 7, 7}},
    };
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(-1, 1), share(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig rig;
        TerrainStage& stage = rig.stage;
        stage.ground->altitudeMax = 60;
        stage.constants.tFoliage = {80, 10000, 34, 92};
        stage.constants.tFoliage3 = {c.nearReach * 4, c.nearReach, c.nearReach, 0};
        rig.look(0, 150, 0, 0.4f, 0.05f);
        rig.fit(0.3f, -0.8f, 0.2f);
        stage.selectCasters();
        EXPECT_EQ(stage.treesCast, c.cast);
        // Trees placed about the eye as the cull places them: whichever overlaps a cascade is
        // of a bucket marked for it.
        const float reaches[3] = {1, 2, 4};
        for (int n = 0; n < 3000 && c.nearReach > 0; ++n) {
            const float distance = c.nearReach * 4 * share(random), bearing = unit(random) * 3.14159f;
            const uint32_t bucket = distance < c.nearReach ? 0 : distance < c.nearReach * 2 ? 1 : 2;
            ASSERT_LE(distance, c.nearReach * reaches[bucket]);
            const float x = distance * std::cos(bearing), z = distance * std::sin(bearing);
            const float height = 92 * (0.6f + 0.5f * share(random)), crown = height * 0.31f;
            const float foot = -(20 + 40 * share(random));
            for (size_t i = 0; i < 3; ++i)
                if (stage.cascades[i].overlapsBox(x - crown, x + crown, foot - height, foot, z - crown, z + crown))
                    EXPECT_NE(stage.treesCast[i] >> bucket & 1, 0) << "cascade " << i << " bucket " << bucket;
        }
    }
}

// Whether the point lies in slice `i` of the stage's view (view depth between its splits,
// inside the view's edges).
bool inSlice(const TerrainStage& stage, int i, const float* p)
{
    const float splits[4] = {1, 3600, 16000, 150000};
    const float* r = stage.camera.rotation;
    const float d[3] = {p[0] - stage.camera.position[0], p[1] - stage.camera.position[1],
                        p[2] - stage.camera.position[2]};
    const float vx = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    const float vy = d[0] * r[3] + d[1] * r[4] + d[2] * r[5];
    const float vz = d[0] * r[6] + d[1] * r[7] + d[2] * r[8];
    if (vz < splits[i] || vz > splits[i + 1])
        return false;
    const float h = stage.h;
    return vx >= (float(stage.x0) - stage.centreX) / h * vz && vx <= (float(stage.x1) + 1 - stage.centreX) / h * vz &&
           vy >= (float(stage.y0) - stage.centreY) / h * vz && vy <= (float(stage.y1) + 1 - stage.centreY) / h * vz;
}

// A box whose shadow, followed away from the sun from points of the box, falls on a point
// of a cascade's slice is always a caster of that cascade; and of the boxes in a cascade's
// map, a good share cast into no slice point and are left out.
TEST(ShadowCascadesTest, ABoxWhoseShadowFallsOnTheSliceCasts)
{
    std::mt19937 random(19);
    std::uniform_real_distribution<float> unit(-1, 1), turn(-3.14159f, 3.14159f), tilt(-0.1f, 1.0f);
    uint32_t inMap = 0, leftOut = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        CascadeRig rig;
        TerrainStage& stage = rig.stage;
        const float pitch = tilt(random);
        const float yaw = turn(random);
        rig.look(0, 200 + 600 * std::fabs(unit(random)), 0, yaw, pitch);
        const float sx = unit(random);
        const float sy = -0.15f - std::fabs(unit(random));
        const float sz = unit(random);
        rig.fit(sx, sy, sz);
        const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
        const float sun[3] = {sx / length, sy / length, sz / length};
        for (int i = 0; i < 2; ++i) {
            const ShadowCascade& cascade = stage.cascades[size_t(i)];
            ShadowCascade square = cascade;
            square.outlinePoints = 0;
            const float span = i == 0 ? 6000.0f : 24000.0f;
            for (int n = 0; n < 400; ++n) {
                const float size = span * 0.02f;
                const float x0 = unit(random) * span, z0 = unit(random) * span;
                const float top = -40 - 400 * std::fabs(unit(random));
                const float box[6] = {x0, x0 + size, top, -5, z0, z0 + size};
                const bool casts = cascade.overlapsBox(box[0], box[1], box[2], box[3], box[4], box[5]);
                inMap += square.overlapsBox(box[0], box[1], box[2], box[3], box[4], box[5]) ? 1 : 0;
                leftOut += square.overlapsBox(box[0], box[1], box[2], box[3], box[4], box[5]) && !casts ? 1 : 0;
                bool falls = false;
                for (int corner = 0; corner < 8 && !falls; ++corner) {
                    const float p[3] = {box[corner & 1], box[2 + (corner >> 1 & 1)], box[4 + (corner >> 2 & 1)]};
                    // Down to the lowest ground (the sea's level, 5 units up), where receivers end.
                    for (float t = 0; p[1] - sun[1] * t <= -5 && !falls; t += 20) {
                        const float q[3] = {p[0] - sun[0] * t, p[1] - sun[1] * t, p[2] - sun[2] * t};
                        falls = inSlice(stage, i, q);
                    }
                }
                if (falls)
                    EXPECT_TRUE(casts) << "cascade " << i << " box " << x0 << "," << z0 << " top " << top << " square "
                                       << square.overlapsBox(box[0], box[1], box[2], box[3], box[4], box[5]);
            }
        }
    }
    EXPECT_GT(leftOut, inMap / 5) << leftOut << " of " << inMap << " boxes in the maps left out";
}

// The two near cascades keep their picture while their fit, the sun, the view and their
// casters are those of the frame they were drawn in, for as long as the far one may be held.
TEST(ShadowCascadesTest, TheNearCascadesAreKeptWhileNothingTheyDrawChanges)
{
    struct Case {
        const char* name;
        void (*change)(CascadeRig&);
        float sunX;
        std::array<bool, 2> redrawn;
    };
    GroundPatch patch;
    patch.x0 = -200, patch.z0 = 100, patch.size = 400, patch.low = 0, patch.high = 30, patch.quads = 16;
    const Case cases[] = {
        {"nothing", [](CascadeRig&) {}, 0.3f, {false, false}},
        {"the sun turned", [](CascadeRig&) {}, 0.32f, {true, true}},
        {"the view moved a unit", [](CascadeRig& r) { r.look(1, 500, 0, 0, 0.3f); }, 0.3f, {true, true}},
        // The patch by the eye casts into the first cascade's slice alone.
        {"a caster's level", [](CascadeRig& r) { r.stage.patches[0].quads = 8; }, 0.3f, {true, false}},
        {"a new ground", [](CascadeRig& r) { ++r.stage.groundGeneration; }, 0.3f, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig rig;
        TerrainStage& stage = rig.stage;
        stage.patches = {patch};
        const auto frame = [&](float sunX) {
            const float length = std::sqrt(sunX * sunX + 0.8f * 0.8f + 0.2f * 0.2f);
            const float sun[3] = {sunX / length, -0.8f / length, 0.2f / length};
            stage.fitCascades(sun);
            stage.selectCasters();
            stage.keyNearCascades();
        };
        frame(0.3f);
        ASSERT_EQ(stage.casterBits[0], 1);
        const auto drawn = stage.cascadeGenerations;
        c.change(rig);
        frame(c.sunX);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(stage.cascadeGenerations[i] != drawn[i], c.redrawn[i]) << "cascade " << i;
        EXPECT_EQ(stage.keptNearCascades, uint64_t(!c.redrawn[0]) + uint64_t(!c.redrawn[1]));
    }

    // Standing still, they are kept 29 frames and drawn again at the thirtieth.
    CascadeRig still;
    const float sun[3] = {0, -1, 0};
    still.stage.fitCascades(sun);
    still.stage.keyNearCascades();
    const auto first = still.stage.cascadeGenerations;
    for (int i = 0; i < 29; ++i) {
        still.stage.fitCascades(sun);
        still.stage.keyNearCascades();
    }
    EXPECT_EQ(still.stage.cascadeGenerations[0], first[0]);
    EXPECT_EQ(still.stage.keptNearCascades, 58u);
    still.stage.fitCascades(sun);
    still.stage.keyNearCascades();
    EXPECT_NE(still.stage.cascadeGenerations[0], first[0]);
    EXPECT_NE(still.stage.cascadeGenerations[1], first[1]);
}

// Kept by their slices (a CPU device's default), the near cascades keep the record and rows
// they were drawn with while the view's slices stay within 8 texels of what they were drawn
// for; a kept map's texels lie on a new fit's (their offsets whole texels apart), so its
// depths are the ones a new map would hold.
TEST(ShadowCascadesTest, AKeptNearCascadeServesTheViewWhileItsSliceStaysInside)
{
    // Moves across the view in the first cascade's texels.
    struct Case {
        const char* name;
        float texels, yaw, sunX;
        std::array<bool, 2> kept;
    };
    const Case cases[] = {
        {"still", 0, 0, 0.3f, {true, true}},
        {"moved 3 texels", 3, 0, 0.3f, {true, true}},
        {"turned a tenth of a degree", 0, 0.1f, 0.3f, {true, true}},
        {"moved 12 texels, a few of the second cascade's", 12, 0, 0.3f, {false, true}},
        {"turned 3 degrees", 0, 3, 0.3f, {false, false}},
        {"the sun turned", 0, 0, 0.32f, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig rig;
        rig.options.nearCascadesKept = true;
        rig.options.groundCascadeSide = 1024;
        TerrainStage& stage = rig.stage;
        rig.fit(0.3f, -0.8f, 0.2f);
        const std::array<ShadowCascade, 3> drawn = stage.cascades;
        const auto generations = stage.cascadeGenerations;
        const float x = c.texels * drawn[0].texel;
        rig.look(x, 500, 0, c.yaw * 0.017453292f, 0.3f);
        CascadeRig fresh;
        fresh.options.groundCascadeSide = 1024;
        fresh.options.nearCascadesKept = true;
        fresh.look(x, 500, 0, c.yaw * 0.017453292f, 0.3f);
        rig.fit(c.sunX, -0.8f, 0.2f);
        fresh.fit(c.sunX, -0.8f, 0.2f);
        for (size_t i = 0; i < 2; ++i) {
            const ShadowCascade& cascade = stage.cascades[i];
            EXPECT_EQ(stage.cascadeGenerations[i] == generations[i], c.kept[i]) << "cascade " << i;
            if (!c.kept[i]) {
                EXPECT_EQ(cascade.lightX[3], fresh.stage.cascades[i].lightX[3]) << "cascade " << i;
                continue;
            }
            EXPECT_EQ(cascade.lightX[3], drawn[i].lightX[3]) << "cascade " << i;
            EXPECT_EQ(cascade.lightY[3], drawn[i].lightY[3]) << "cascade " << i;
            EXPECT_EQ(stage.constants.tCasc[4 * i][3], drawn[i].lightX[3]) << "the programs read the kept rows";
            for (const float shift : {fresh.stage.cascades[i].lightX[3] - cascade.lightX[3],
                                      fresh.stage.cascades[i].lightY[3] - cascade.lightY[3]}) {
                const float texels = shift * 1024 / 2;
                EXPECT_NEAR(texels, std::round(texels), 0.02f) << "cascade " << i;
            }
        }
    }
}

// A box writes into a cascade's map only where it spans a texel's centre both across and up:
// a sun overhead over a map of 1024 texels of a world unit, whose centres lie half a unit
// past whole units in x and z.
TEST(ShadowCascadesTest, ABoxSpanningNoTexelsCentreWritesNoTexel)
{
    ShadowCascade cascade;
    const float radius = 512;
    cascade.lightX[0] = 1 / radius;
    cascade.lightY[2] = 1 / radius;
    cascade.depthRow[1] = 1 / 1000.0f;
    cascade.texel = 2 * radius / 1024;
    struct Case {
        float x0, x1, z0, z1;
        bool spans;
    };
    const Case cases[] = {
        {0.6f, 1.4f, 0.6f, 1.4f, false},      // between four centres
        {0.6f, 1.6f, 0.6f, 1.4f, false},      // across one, up none
        {0.6f, 1.4f, -100.0f, 100.0f, false}, // a long thin box between two columns of centres
        {0.4f, 0.6f, 0.4f, 0.6f, true},       // about one centre
        {-300.0f, 300.0f, -2.0f, 9.0f, true},
        {0.51f, 1.49f, 0.51f, 1.49f, true},    // within the margin of a centre: taken to span it
        {-511.9f, -511.6f, 3.6f, 3.9f, false}, // at the map's edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(cascade.boxSpansTexelCentre(c.x0, c.x1, -50, 0, c.z0, c.z1), c.spans)
            << c.x0 << ".." << c.x1 << " by " << c.z0 << ".." << c.z1;
    // A map moved by a fraction of a texel moves its centres with it.
    cascade.lightX[3] = 0.25f / radius;
    EXPECT_TRUE(cascade.boxSpansTexelCentre(0.2f, 0.3f, -50, 0, 0.4f, 0.6f));
    EXPECT_FALSE(cascade.boxSpansTexelCentre(0.4f, 0.6f, -50, 0, 0.4f, 0.6f));
}

} // namespace
} // namespace qv
