#include "render/model_pass/blackbody.h"
#include "render/model_pass/model_frame_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = kPi / 180.0;

void expectRow(const Float4& row, const Float4& want, double tolerance = 1e-5)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(row[k], want[k], tolerance) << "component " << k;
}

// A 640 x 480 viewport at (10, 10) with its centre at (170, 130), a 500 px lens, the camera
// at (10, -20, 30) in a world of 2 m a unit.
ModelFrameState frameState(const ModelLighting& lighting)
{
    ModelFrameState state;
    state.lighting = &lighting;
    state.cameraPosition = {10.0, -20.0, 30.0};
    state.focalPixels = 500.0;
    state.projectionCentre = {170.0, 130.0};
    state.viewport = {10.0f, 10.0f, 640.0f, 480.0f};
    state.worldScale = 2.0;
    state.sunDirection = {0.0, -2.0, 0.0};
    state.sunRadius = 0.01f;
    state.skyScale = 2.0f;
    state.picture = {3.0f, 4.0f, 640.0f, 480.0f};
    return state;
}

TEST(ModelFrameConstantsTest, CameraProjectionAndDepth)
{
    ModelLighting lighting;
    ModelFrameState state = frameState(lighting);
    state.cameraRows = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    state.sampleCount = 0;
    ModelFrame block;
    block.mfRt = {7, 7, 7, 7};
    modelFrameConstants(state, LightingChoice{}, ModelPassFeatures{}, block);
    expectRow(block.mfR0, {0, 0, 1, 0});
    expectRow(block.mfR2, {-1, 0, 0, 0});
    expectRow(block.mfProj, {1.5625f, 2.0833333f, -0.5f, 0.5f});
    // The camera is 20 units above zero (y points down): 40 m.
    expectRow(block.mfDepth, {0, 0.0625f, 2, 40});
    expectRow(block.mfMisc, {1, 4096, 0, 0});
    expectRow(block.mfViewport, {10, 10, 640, 480});
    expectRow(block.mfPicture, {3, 4, 640, 480});
    // The occlusion's reach of 0.5 m in units; the floor 0 m lies 20 units below the camera.
    expectRow(block.mfAo, {0.25f, 0, 0, 0});
    expectRow(block.mfTexel, {0, 0, 0, 20});
    expectRow(block.mfRt, {0, 0, 0, 0});
}

// The light the block calls the sun, and the environment's levels, for each way of lighting.
TEST(ModelFrameConstantsTest, KeyLightByLightingKind)
{
    const ModelStudio::Box& key = defaultStudio().boxes[0];
    const double keyPower = key.solidAngle() * 17.0;
    const double y40 = std::sin(40 * kDegrees), p50 = 50 * kDegrees;
    const Float4 keyDirection = {float(y40 * std::cos(p50)), float(-std::sin(p50)),
                                 float(std::cos(40 * kDegrees) * std::cos(p50)),
                                 float(std::sqrt(std::tan(15 * kDegrees) * std::tan(10 * kDegrees)))};
    const double fallbackLength = std::sqrt(0.35 * 0.35 + 0.55 * 0.55 + 0.75 * 0.75);
    const Float4 fallback = {float(0.35 / fallbackLength), float(-0.55 / fallbackLength), float(0.75 / fallbackLength),
                             0.0047f};
    const float pi = float(kPi);
    const double glow = glowLuminance1000() / (sunLuminance5772() * kPi * 0.004650467260962157 * 0.004650467260962157);

    struct Case {
        const char* what;
        LightingKind kind;
        bool atmosphere;
        float exposure;
        Float4 sun, sunE, env, show;
        double glowX;
    };
    const Case cases[] = {
        {"studio",
         LightingKind::studio,
         false,
         1.0f,
         keyDirection,
         {float(keyPower), float(keyPower), float(keyPower), 1},
         {6, 1, 1, 0},
         {0, 1, 3, 4},
         kPi * glow},
        {"studio over an atmosphere",
         LightingKind::studio,
         true,
         2.0f,
         keyDirection,
         {float(keyPower / 2), float(keyPower / 2), float(keyPower / 2), 1},
         {6, 1, 0.5f, 1},
         {0, 0.5f, 3, 4},
         kPi * glow},
        {"sky",
         LightingKind::atmosphere,
         true,
         2.0f,
         {0, -1, 0, 0.01f},
         {pi / 2, pi / 2, pi / 2, 1},
         {6, 0, 0.5f, 1},
         {0, 0.5f, 3, 4},
         2.0 * 2.0 * glow},
        {"sky asked without an atmosphere",
         LightingKind::atmosphere,
         false,
         1.0f,
         fallback,
         {pi, pi, pi, 1},
         {6, 0, 1, 0},
         {0, 1, 3, 4},
         kPi * glow},
        {"furnace",
         LightingKind::furnace,
         false,
         1.0f,
         fallback,
         {0, 0, 0, 0},
         {6, 2, 0.75f, 0},
         {0, 1, 3, 4},
         kPi * glow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelLighting lighting;
        lighting.furnaceLevel = 0.75f;
        const ModelFrameState state = frameState(lighting);
        LightingChoice choice;
        choice.kind = c.kind;
        choice.atmosphere = c.atmosphere;
        choice.exposure = c.exposure;
        ModelFrame block;
        modelFrameConstants(state, choice, ModelPassFeatures{}, block);
        expectRow(block.mfSun, c.sun);
        expectRow(block.mfSunE, c.sunE, 1e-4);
        expectRow(block.mfEnv, c.env);
        expectRow(block.mfShow, c.show);
        EXPECT_NEAR(block.mfGlow[0] / c.glowX, 1.0, 1e-6);
        expectRow(block.mfFloor, {0.35f, 0.35f, 0.36f, 0.35f});
    }
}

// The light coming up from the ground: the harmonics evaluated along +y, only with an
// atmosphere, each channel at least 0, times the sky's scale.
TEST(ModelFrameConstantsTest, GroundLightFromTheEnvironment)
{
    ModelLighting lighting;
    ModelFrameState state = frameState(lighting);
    state.hasEnvironment = true;
    state.groundValue = 0.3f;
    state.environment[0][0] = 1.0f;
    state.environment[1][1] = 1.0f;
    state.environment[1][8] = -1.0f;
    state.environment[2][6] = 1.0f;
    LightingChoice choice;
    choice.kind = LightingKind::atmosphere;
    choice.atmosphere = true;
    ModelFrame block;
    modelFrameConstants(state, choice, ModelPassFeatures{}, block);
    expectRow(block.mfGround, {0.56419f, 2.0f * (0.488603f + 0.546274f), 0, 0.3f});
    choice.atmosphere = false;
    modelFrameConstants(state, choice, ModelPassFeatures{}, block);
    expectRow(block.mfGround, {0, 0, 0, 0.3f});
}

// Forty lights: the 32 nearest the camera, nearest first and ties by lower index, each as
// its place from the camera with its range, then its colour scaled by pi and the show scale.
TEST(ModelFrameConstantsTest, TheNearestPointLights)
{
    ModelLighting lighting;
    for (int i = 0; i < 40; ++i) {
        PointLight light;
        light.position = {10.0 + (40 - i), -20.0, 30.0};
        light.range = float(i);
        light.colour = {1.0f, 0.5f, 0.25f};
        lighting.pointLights.push_back(light);
    }
    // Light 0 moves level with light 39, on the other side.
    lighting.pointLights[0].position = {9.0, -20.0, 30.0};
    const ModelFrameState state = frameState(lighting);
    LightingChoice choice;
    choice.atmosphere = true;
    choice.kind = LightingKind::atmosphere;
    choice.exposure = 4.0f;
    ModelFrame block;
    modelFrameConstants(state, choice, ModelPassFeatures{}, block);
    expectRow(block.mfLight[0], {-1, 0, 0, 0});
    expectRow(block.mfLight[1], {float(kPi / 4), float(kPi / 8), float(kPi / 16), 1});
    expectRow(block.mfLight[2], {1, 0, 0, 39});
    expectRow(block.mfLight[4], {2, 0, 0, 38});
    expectRow(block.mfLight[62], {31, 0, 0, 9});
    expectRow(block.mfLight[63], {float(kPi / 4), float(kPi / 8), float(kPi / 16), 1});
    EXPECT_EQ(nearestLights(lighting.pointLights, state.cameraPosition, 40).size(), 40u);
    EXPECT_EQ(nearestLights(lighting.pointLights, state.cameraPosition, 32).back(), 9u);
}

// Fewer lights than rows: those in use fill the first rows whatever their order in the list,
// and every row past them is marked unused, where the shading's loop over the lights ends.
TEST(ModelFrameConstantsTest, TheLightsInUseFillTheFirstRows)
{
    ModelLighting lighting;
    for (const double x : {300.0, 10.0, 90.0}) {
        PointLight light;
        light.position = {x, 0.0, 0.0};
        light.range = 5.0f;
        light.colour = {1.0f, 1.0f, 1.0f};
        lighting.pointLights.push_back(light);
    }
    LightingChoice choice;
    ModelFrame block;
    modelFrameConstants(frameState(lighting), choice, ModelPassFeatures{}, block);
    for (size_t i = 0; i < block.mfLight.size() / 2; ++i)
        EXPECT_EQ(block.mfLight[2 * i + 1][3], i < 3 ? 1.0f : 0.0f) << "light row " << i;
}

// The lens blur: only with the lens flag, focused by a distance in metres or by a point.
TEST(ModelFrameConstantsTest, LensBlur)
{
    struct Case {
        const char* what;
        bool flag;
        float focusMetres;
        Float4 want;
    };
    // F = 0.05 m; R = F x 0.5 x 2.0833; R x 0.5 x R / 2 x (480 / F) / 2 m a unit = 3.25521.
    const Case cases[] = {{"by distance", true, 10.0f, {3.25521f, 5, 5.76f, 1}},
                          {"by point", true, 0.0f, {3.25521f, 100, 5.76f, 1}},
                          {"off", false, 10.0f, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelLighting lighting;
        lighting.focalLengthMm = 50.0f;
        lighting.fNumber = 2.0f;
        lighting.focusDistance = c.focusMetres;
        lighting.focusTarget = {10.0, -20.0, 130.0};
        const ModelFrameState state = frameState(lighting);
        ModelPassFeatures features{};
        features[kLensFeature] = c.flag;
        ModelFrame block;
        modelFrameConstants(state, LightingChoice{}, features, block);
        expectRow(block.mfLens, c.want);
    }
}

TEST(ModelFrameConstantsTest, SwitchesFilterDebugAndCopiedRows)
{
    ModelLighting lighting;
    lighting.occlusionReach = 3.0f;
    lighting.occlusionLength = 1.0f;
    lighting.occlusionValue = 0.7f;
    lighting.occlusionB = true;
    lighting.photoValue = 1.5f;
    lighting.photoSwitch = true;
    lighting.exactFilter = true;
    lighting.filterTaps = 40;
    lighting.debugValue = 0.5f;
    lighting.debugFirst = true;
    lighting.debugThird = 1;
    lighting.floorHeight = 4.0f;
    ModelFrameState state = frameState(lighting);
    state.texel = {0.25f, 0.5f};
    state.edge = {1, 2, 3, 4};
    state.displayLight = true;
    state.displayLightValue = 0.8f;
    state.consoleFog[1] = {5, 6, 7, 8};
    state.water[21] = {9, 10, 11, 12};
    ModelFrame block;
    modelFrameConstants(state, LightingChoice{}, ModelPassFeatures{}, block);
    expectRow(block.mfAo, {1.5f, 0.5f, 0.7f, 2});
    expectRow(block.mfTexel, {0.25f, 0.5f, 0, 22});
    expectRow(block.mfPhoto, {1, 1, 0, 0});
    expectRow(block.mfEdge, {1, 2, 3, 4});
    EXPECT_EQ(block.mfGlow[1], 1.0f);
    EXPECT_EQ(block.mfGlow[2], 0.8f);
    EXPECT_EQ(block.mfFilter[0], 1.0f);
    EXPECT_EQ(std::bit_cast<int32_t>(block.mfFilter[1]), 16);
    EXPECT_EQ(std::bit_cast<uint32_t>(block.mfFilter[2]), 64u) << "the self-shadow's whole disk";
    expectRow(block.mfDbg, {0.5f, 1, 0, 0});
    expectRow(block.mfConsoleFog[1], {5, 6, 7, 8});
    expectRow(block.mfWater[21], {9, 10, 11, 12});

    lighting.filterTaps = -3;
    lighting.debugThird = 0;
    state.shadowTaps = 16;
    modelFrameConstants(state, LightingChoice{}, ModelPassFeatures{}, block);
    EXPECT_EQ(std::bit_cast<int32_t>(block.mfFilter[1]), 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(block.mfFilter[2]), 16u);
    expectRow(block.mfDbg, {0.5f, 5, 0, 0});
}

TEST(ModelFrameConstantsTest, LightingChoice)
{
    struct Case {
        LightingKind asked;
        bool atmosphere;
        float frameExposure, skyExposure;
        LightingKind kind;
        float exposure;
    };
    const Case cases[] = {
        {LightingKind::atmosphere, true, 2.0f, 3.0f, LightingKind::atmosphere, 2.0f},
        {LightingKind::atmosphere, true, 0.0f, 3.0f, LightingKind::atmosphere, 3.0f},
        {LightingKind::furnace, true, -1.0f, 0.0f, LightingKind::furnace, 1.0f},
        {LightingKind::atmosphere, false, 2.0f, 3.0f, LightingKind::studio, 1.0f},
        {LightingKind::furnace, false, 2.0f, 3.0f, LightingKind::furnace, 1.0f},
    };
    for (const Case& c : cases) {
        const LightingChoice choice = LightingChoice::choose(c.asked, c.atmosphere, c.frameExposure, c.skyExposure);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.atmosphere, c.atmosphere);
        EXPECT_EQ(choice.exposure, c.exposure);
    }
}

TEST(ModelFrameConstantsTest, FeatureFlags)
{
    int handle = 0;
    struct Case {
        const char* what;
        void (*set)(ModelLighting&);
        bool modelsOn, sourceFlag;
        LightingKind kind;
        const char* want; // flags 0 to 10 as 0 and 1
    };
    const Case cases[] = {
        {"nothing set", [](ModelLighting&) {}, false, false, LightingKind::studio, "00000000000"},
        {"models on", [](ModelLighting&) {}, true, false, LightingKind::studio, "10000000000"},
        {"view 7 hides models", [](ModelLighting& l) { l.viewMode = 7; }, true, false, LightingKind::studio,
         "00000000000"},
        {"occlusion", [](ModelLighting& l) { l.occlusionA = true; }, true, false, LightingKind::studio, "11000000000"},
        {"switch C with the studio's flag", [](ModelLighting& l) { l.switchC = true; }, false, false,
         LightingKind::studio, "00110000000"},
        {"switch C in a debug view", [](ModelLighting& l) { l.switchC = true, l.viewMode = 2; }, false, false,
         LightingKind::studio, "00100000000"},
        {"D without a source", [](ModelLighting& l) { l.switchD = true; }, false, false, LightingKind::furnace,
         "00000100000"},
        {"D under the sky", [](ModelLighting& l) { l.switchD = true; }, false, false, LightingKind::atmosphere,
         "00000000000"},
        {"floor", [](ModelLighting& l) { l.floorE = true, l.floorF = true; }, false, false, LightingKind::studio,
         "00000011000"},
        {"photo and lens", [](ModelLighting& l) { l.photoSwitch = true, l.photoValue = 0.5f, l.fNumber = 2.8f; }, true,
         false, LightingKind::studio, "10000000011"},
    };
    for (const Case& c : cases) {
        ModelLighting lighting;
        c.set(lighting);
        const ModelPassFeatures f = lighting.modelPassFeatures(c.modelsOn, c.sourceFlag, c.kind,
                                                               lighting.studio().secondFlag);
        std::string got;
        for (bool flag : f)
            got += flag ? '1' : '0';
        EXPECT_EQ(got, c.want) << c.what;
    }
    // With the source: flag 4, flag 5 held off, and the photo backdrop below a value of 1.
    ModelLighting lighting;
    lighting.sourceHandle = &handle;
    lighting.switchD = true;
    lighting.photoValue = 0.5f;
    const auto flags = [](const ModelPassFeatures& f) {
        std::string text;
        for (bool flag : f)
            text += flag ? '1' : '0';
        return text;
    };
    EXPECT_EQ(flags(lighting.modelPassFeatures(true, true, LightingKind::studio, true)), "10001000100");
    EXPECT_EQ(flags(lighting.modelPassFeatures(true, false, LightingKind::studio, true)), "10000100000");
    // The floor is reflected only when the lighting environment reflects it.
    lighting = ModelLighting{};
    lighting.switchC = true;
    EXPECT_EQ(flags(lighting.modelPassFeatures(false, false, LightingKind::studio, false)), "00100000000");
}

} // namespace
} // namespace qv
