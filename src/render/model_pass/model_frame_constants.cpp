#include "render/model_pass/model_frame_constants.h"

#include "render/model_pass/blackbody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
// The sun's apparent radius in radians, for the glow's reference brightness.
constexpr double kSunRadius = 0.004650467260962157;
// The point lights the block holds, two rows each.
constexpr size_t kBlockLights = ModelFrame::lightRows / 2;

std::array<double, 3> normalised(std::array<double, 3> v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0)
        for (double& c : v)
            c /= length;
    return v;
}

// The light the block calls the sun: its direction, colour and apparent radius.
struct KeyLight {
    std::array<double, 3> direction{};
    std::array<double, 3> colour{};
    double radius = 0.0;
};

KeyLight keyLight(const ModelFrameState& state, const ModelLighting& lighting, const LightingChoice& choice)
{
    KeyLight light;
    const ModelStudio::Box* box = choice.kind == LightingKind::studio ? lighting.studio().keyBox() : nullptr;
    if (box) {
        double tw = 0.0;
        double th = 0.0;
        ModelStudio::keyDirection(*box, light.direction, tw, th);
        const double power = box->solidAngle() * box->intensity;
        for (int c = 0; c < 3; ++c)
            light.colour[c] = power * box->colour[c];
        light.radius = std::sqrt(tw * th);
    } else if (choice.kind == LightingKind::atmosphere && choice.atmosphere) {
        light.direction = state.sunDirection;
        light.colour = {kPi, kPi, kPi};
        light.radius = state.sunRadius;
    } else {
        light.direction = {0.35, -0.55, 0.75};
        light.colour = {kPi, kPi, kPi};
        light.radius = 0.0047;
    }
    light.direction = normalised(light.direction);
    return light;
}

// The environment's light arriving along +y (from below: world y points down).
std::array<double, 3> groundLight(const ModelFrameState& state)
{
    std::array<double, 3> light{};
    for (int c = 0; c < 3; ++c) {
        const std::array<float, 9>& sh = state.environment[c];
        const double up = 0.282095 * sh[0] + 0.488603 * sh[1] - 0.315392 * sh[6] - 0.546274 * sh[8];
        light[c] = std::max(0.0, up) * state.skyScale;
    }
    return light;
}

Float4 lensBlur(const ModelFrameState& state, const ModelLighting& lighting, const Float4& proj, double metresPerUnit)
{
    const double focal = std::max(double(lighting.focalLengthMm), 1.0) * 0.001;
    const double radius = focal * 0.5 * std::max(double(proj[1]), 1e-6);
    double focus = 0.0;
    if (lighting.focusDistance > 0.0f) {
        focus = lighting.focusDistance / metresPerUnit;
    } else {
        const std::array<double, 3>& forward = state.cameraRows[2];
        for (int k = 0; k < 3; ++k)
            focus += (lighting.focusTarget[k] - state.cameraPosition[k]) * forward[k];
    }
    const double height = state.viewport[3];
    const double blur = radius * 0.5 * radius / lighting.fNumber * (height / focal) / metresPerUnit;
    return float4Of(blur, std::max(0.001, focus), std::clamp(height * 0.012, 4.0, 24.0), 1.0);
}

} // namespace

void modelFrameConstants(const ModelFrameState& state, const LightingChoice& choice, const ModelPassFeatures& features,
                         ModelFrame& block)
{
    static const ModelLighting kDefaults;
    const ModelLighting& lighting = state.lighting ? *state.lighting : kDefaults;
    block = ModelFrame{};

    const double metresPerUnit = state.worldScale > 0.0 ? state.worldScale : 1.0;
    const bool furnace = choice.kind == LightingKind::furnace;
    const bool skyLit = choice.kind == LightingKind::atmosphere && choice.atmosphere;
    const double exposure = choice.exposure;

    const auto& rows = state.cameraRows;
    block.mfR0 = float4Of(rows[0][0], rows[0][1], rows[0][2], 0.0);
    block.mfR1 = float4Of(rows[1][0], rows[1][1], rows[1][2], 0.0);
    block.mfR2 = float4Of(rows[2][0], rows[2][1], rows[2][2], 0.0);

    const std::array<float, 4>& vp = state.viewport;
    const double f = state.focalPixels;
    block.mfProj = float4Of(2.0 * f / vp[2], 2.0 * f * state.pixelAspect / vp[3],
                            (state.projectionCentre[0] - vp[0]) * 2.0 / vp[2] - 1.0,
                            1.0 - (state.projectionCentre[1] - vp[1]) * 2.0 / vp[3]);

    const double cameraHeight = state.cameraPosition[1] * metresPerUnit;
    block.mfDepth = float4Of(0.0, 0.0625, metresPerUnit, std::max(0.0, -cameraHeight));

    const KeyLight key = keyLight(state, lighting, choice);
    block.mfSun = float4Of(key.direction[0], key.direction[1], key.direction[2], key.radius);
    if (!furnace)
        block.mfSunE = float4Of(key.colour[0] / exposure, key.colour[1] / exposure, key.colour[2] / exposure, 1.0);

    if (choice.atmosphere && state.hasEnvironment) {
        const std::array<double, 3> ground = groundLight(state);
        block.mfGround = float4Of(ground[0], ground[1], ground[2], state.groundValue);
    } else {
        block.mfGround[3] = state.groundValue;
    }

    const double envLevel = (furnace ? lighting.furnaceLevel : 1.0) / exposure;
    block.mfEnv = float4Of(6.0, double(choice.kind), envLevel, choice.atmosphere ? 1.0 : 0.0);
    const double showScale = choice.atmosphere ? 1.0 / exposure : 1.0;
    block.mfShow = float4Of(lighting.viewMode, showScale, state.picture[0], state.picture[1]);
    block.mfMisc = float4Of(std::max<uint32_t>(1, state.sampleCount), double(state.shadowSide), 0.0, 0.0);
    block.mfViewport = vp;

    block.mfAo = float4Of(lighting.occlusionReach / metresPerUnit, lighting.occlusionLength / metresPerUnit,
                          lighting.occlusionValue, 2.0 * lighting.occlusionB + double(lighting.occlusionA));
    block.mfTexel = float4Of(state.texel[0], state.texel[1], 0.0,
                             lighting.floorHeight / metresPerUnit - state.cameraPosition[1]);
    const ModelStudio& studio = lighting.studio();
    block.mfFloor = {studio.floor[0], studio.floor[1], studio.floor[2], studio.floorValue};
    if (features[kLensFeature])
        block.mfLens = lensBlur(state, lighting, block.mfProj, metresPerUnit);
    block.mfPhoto = float4Of(std::clamp(lighting.photoValue, 0.0f, 1.0f), lighting.photoSwitch ? 1.0 : 0.0, 0.0, 0.0);
    block.mfEdge = state.edge;
    block.mfPicture = state.picture;

    const double sun = sunLuminance5772() * kPi * kSunRadius * kSunRadius;
    const double glowBase = skyLit ? exposure * state.skyScale : kPi;
    block.mfGlow = float4Of(glowBase * glowLuminance1000() / sun, state.displayLight ? 1.0 : 0.0,
                            state.displayLight ? state.displayLightValue : 0.0, 0.0);

    const std::vector<uint32_t> nearest = nearestLights(lighting.pointLights, state.cameraPosition, kBlockLights);
    const double lightScale = block.mfShow[1] * kPi;
    for (size_t i = 0; i < nearest.size(); ++i) {
        const PointLight& light = lighting.pointLights[nearest[i]];
        block.mfLight[2 * i] = float4Of(light.position[0] - state.cameraPosition[0],
                                        light.position[1] - state.cameraPosition[1],
                                        light.position[2] - state.cameraPosition[2], light.range);
        block.mfLight[2 * i + 1] = float4Of(light.colour[0] * lightScale, light.colour[1] * lightScale,
                                            light.colour[2] * lightScale, 1.0);
    }

    block.mfConsoleFog = state.consoleFog;
    // The tap counts go in as integers' bits, read back with asint and asuint in the shaders.
    block.mfFilter = {lighting.exactFilter ? 1.0f : 0.0f, std::bit_cast<float>(std::clamp(lighting.filterTaps, 1, 16)),
                      std::bit_cast<float>(uint32_t(std::clamp(state.shadowTaps, 8, 64))), 0.0f};
    const int debugBits = (lighting.debugFirst ? 1 : 0) + (lighting.debugSecond ? 2 : 0) +
                          (lighting.debugThird != 1 ? 4 : 0);
    block.mfDbg = float4Of(lighting.debugValue, debugBits, 0.0, 0.0);
    block.mfWater = state.water;
}

} // namespace qv
