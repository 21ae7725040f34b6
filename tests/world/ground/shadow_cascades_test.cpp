#include "world/ground/shadow_cascade.h"

#include "world/ground/look_from.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv
