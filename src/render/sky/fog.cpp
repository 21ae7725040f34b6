#include "render/sky/fog.h"

#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"

#include <algorithm>

namespace qv {

void FogBand::takeStageFrame(const StageFrame& stage)
{
    lastFrameBatches = 0;
    lastFrameHazed = 0;
    hazePresent = stage.hasHaze;
    if (hazePresent)
        std::copy(stage.haze, stage.haze + 3, haze);
    const bool before = cueLastFrame;
    cueLastFrame = stage.hasRamp;
    if (!stage.hasRamp) {
        ++framesWithoutCue;
        if (before)
            takeDefaultCue();
        return;
    }
    // The stage record keeps the ramp's law and its uses; its agreement counts stay behind
    // with the capture. The same law two frames running is taken once.
    ++framesWithCue;
    framesWithoutCue = 0;
    const bool same = before && cue.dqa == stage.ramp[0] && cue.dqb == stage.ramp[1] && cue.h == stage.rampH &&
                      std::equal(stage.rampFar, stage.rampFar + 3, cue.farColour);
    if (same)
        return;
    cue = DepthCue{};
    cue.dqa = stage.ramp[0];
    cue.dqb = stage.ramp[1];
    cue.h = stage.rampH;
    std::copy(stage.rampFar, stage.rampFar + 3, cue.farColour);
    cue.uses = stage.rampEvents;
    cueShare = stage.rampShare;
    cueRecords = stage.rampDistinct;
    cueOverflow = stage.rampOverflow;
    cueTag = 0;
    ++cueTakes;
}

void FogBand::takeDefaultCue()
{
    cue = hasDefaultCue ? defaultCue : DepthCue{};
    cueShare = 0.0;
    cueRecords = 0;
    cueOverflow = false;
    cueTag = 0;
}

void FogBand::takeTitleBand(const StageFrame& stage)
{
    if (!stage.hasFogBand) {
        titleBand = false;
        return;
    }
    const StageFrame::FogBand& band = stage.fogBand;
    const bool same = titleBand && titleStart == band.start && titleEnd == band.end && titleCurve == band.curve &&
                      titleRadial == band.radial && titleMetricStated == band.metricStated &&
                      titleOwnColour == band.ownColour && titleReach == stage.groundReach;
    if (same)
        return;
    titleStart = band.start;
    titleEnd = band.end;
    titleCurve = band.curve;
    titleRadial = band.radial;
    titleMetricStated = band.metricStated;
    titleOwnColour = band.ownColour;
    titleReach = stage.groundReach;
    titleBand = true;
}

bool FogBand::hasBand() const
{
    if (options && (options->fogStart >= 0.0f || options->fogEnd >= 0.0f || options->fogCurve >= 0.0f))
        return true;
    return titleBand && (titleStart >= 0.0f || titleEnd >= 0.0f || titleCurve >= 0.0f);
}

float FogBand::resolveDepth(float setting, uint32_t titleDepth) const
{
    if (setting < 0.0f)
        return float(titleDepth);
    if (setting > 1.0f)
        return setting;
    const float far = options && options->fogFar > 0.0f ? options->fogFar : float(cue.depthAt(4096));
    return setting * far;
}

float FogBand::drawDistanceScale() const
{
    return options && options->drawDistanceExtended ? options->extendedDrawDistance / 100.0f : 1.0f;
}

float FogBand::startSetting() const
{
    if (options && options->fogStart >= 0.0f)
        return options->fogStart;
    return titleBand ? titleStart : -1.0f;
}

float FogBand::endSetting() const
{
    if (options && options->fogEnd >= 0.0f)
        return options->fogEnd;
    return titleBand ? titleEnd : -1.0f;
}

float FogBand::clearDepth() const
{
    return resolveDepth(startSetting(), uint32_t(cue.depthAt(0))) * drawDistanceScale();
}

float FogBand::fullDepth() const
{
    return resolveDepth(endSetting(), uint32_t(cue.depthAt(4096))) * drawDistanceScale();
}

bool FogBand::applies() const
{
    if (!options || !options->fog)
        return false;
    if (hasBand()) {
        const float full = fullDepth();
        return full > 0.0f && full > clearDepth();
    }
    return cue.uses != 0 && cue.dqa != 0 && cue.h != 0;
}

bool FogBand::radial() const
{
    if (options && options->fogShapeGiven)
        return !options->fogPlanar;
    return titleBand && titleMetricStated && titleRadial;
}

std::array<float, 3> FogBand::colour() const
{
    std::array<float, 3> rgb{};
    if (options && options->fogColour != -1) {
        const uint32_t packed = uint32_t(options->fogColour);
        for (int c = 0; c < 3; ++c)
            rgb[c] = float(packed >> (16 - 8 * c) & 0xFF) / 255.0f;
    } else if (hazePresent && titleBand && titleOwnColour) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = float(haze[c]) / 255.0f;
    } else {
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::clamp(float(cue.farColour[c]) * 0.0625f, 0.0f, 255.0f) / 255.0f;
    }
    return rgb;
}

std::array<float, 4> FogBand::blendColour(uint8_t blend) const
{
    if (options && options->fogColourBlend && canComposite)
        return {0.0f, 0.0f, 0.0f, blend == 1 ? 0.5f : blend == 4 ? 0.25f : 1.0f};
    if (blend >= 2 && blend <= 4)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const std::array<float, 3> c = colour();
    return {c[0], c[1], c[2], 0.0f};
}

std::array<float, 4> FogBand::shaderConstants() const
{
    std::array<float, 4> fogA{};
    if (applies())
        fogA[3] = radial() ? 2.0f : 1.0f;
    if (hasBand()) {
        const float clear = clearDepth();
        const float full = fullDepth();
        fogA[0] = clear;
        fogA[1] = full > clear ? 1.0f / (full - clear) : 0.0f;
        float curve = -1.0f;
        if (options && options->fogCurve >= 0.0f)
            curve = options->fogCurve;
        else if (titleBand)
            curve = titleCurve;
        // A curve of 0 would select the console's own law in the shaders.
        fogA[2] = curve >= 0.0f ? std::max(curve, 0.01f) : 1.0f;
        return fogA;
    }
    // The console's own law: level = DQB / 2^24 + H * DQA * 65536 / 2^24 / depth.
    const double unit = 1.0 / double(1 << 24);
    fogA[0] = float(double(cue.h) * double(cue.dqa) * 65536.0 * unit * drawDistanceScale());
    fogA[1] = float(double(cue.dqb) * unit);
    return fogA;
}

} // namespace qv
