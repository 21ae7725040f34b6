// The frame's upscale plan: whether and how the world is carried, and its jitter.
#include "render/d3d12/carry/d3d12_upscale_plan.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float clampedBias(double value)
{
    return float(std::clamp(value, -16.0, 15.99));
}

} // namespace

double radicalInverse(uint32_t i, uint32_t base)
{
    double result = 0.0;
    double digit = 1.0 / base;
    for (; i > 0; i /= base, digit /= base)
        result += double(i % base) * digit;
    return result;
}

bool UpscalePlan::plan(const UpscaleAsk& ask)
{
    active = false;
    pictureFlag = ask.pictureFlag;
    linearWorldAsked = ask.linearWorld;
    const bool lightAsked = ask.modernWorld && ask.linearLightAsked && !ask.linearWorld;
    linearWorld = lightAsked && ask.probeReady;
    if (lightAsked && !ask.probeReady)
        linearLightText = "the modern world's linear light (debug.light) asked, not drawn in light: the device's "
                          "eight-bit rounding is " +
                          (ask.probeText.empty() ? std::string("not known") : ask.probeText);
    else if (linearWorld)
        linearLightText.clear();

    renderScale = ask.mode == 0 ? 1.0f : std::clamp(ask.renderScale, 1.0f / 3.0f, 1.0f);
    const bool dlssEvaluates = ask.evaluating && ask.mode == 2;
    samples = dlssEvaluates ? 1 : std::max(ask.msaa, 1u);
    const double scaleLog = std::log2(std::max(double(renderScale), 0.001));
    mipBias = dlssEvaluates ? clampedBias(scaleLog - 1.0 + ask.mipBias) : 0.0f;
    mipBiasHigher = dlssEvaluates ? clampedBias(scaleLog + ask.mipBias) : 0.0f;

    if (!linearWorld && ask.mode == 0) {
        reason = "renderer.upscaler is off";
    } else if (!ask.linearWorld && !ask.modernWorld) {
        reason = "the frame draws neither the linear world nor the modern world over the stage's ground (the "
                 "console's is drawn in the picture's own targets)";
    } else if (ask.worldSetMade) {
        active = true;
        reason.clear();
    } else {
        reason = "no targets for the world";
        if (!ask.worldSetRefusal.empty())
            reason += ": " + ask.worldSetRefusal;
    }
    if (!active)
        mipBias = mipBiasHigher = 0.0f;
    jitterX = jitterY = 0.0f;
    jitterOn = false;

    const double scale = std::max(double(renderScale), 0.001);
    phases = std::max({16u, uint32_t(std::ceil(8.0 / (scale * scale) - 1e-9)), ask.minimumPhases});
    if (active && ask.jitter) {
        const uint32_t i = uint32_t(frameCounter % phases) + 1;
        ++frameCounter;
        jitterX = float(radicalInverse(i, 2) - 0.5);
        jitterY = float(radicalInverse(i, 3) - 0.5);
        jitterOn = true;
    }

    effectiveMode = ask.mode == 0 && linearWorld ? 1 : ask.mode;
    if (active) {
        ++carried[pictureFlag ? 1 : 0];
        ++(linearWorld ? carriedLinearWorld : carriedWithoutLinearWorld);
    } else if (ask.linearWorld || ask.modernWorld) {
        ++noTargets;
    }

    if (active && !ask.ownPicture) {
        active = false;
        reason = "the frame's world has no picture of its own to carry it into";
        jitterX = jitterY = 0.0f;
        jitterOn = false;
        mipBias = mipBiasHigher = 0.0f;
        --carried[pictureFlag ? 1 : 0];
        --(linearWorld ? carriedLinearWorld : carriedWithoutLinearWorld);
        ++noTargets;
    }
    return active;
}

} // namespace qv
