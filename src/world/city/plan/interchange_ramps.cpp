#include "world/city/plan/interchange_ramps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr float kTaperStep = 10;        // metres between the points of a taper
constexpr float kLoopExitStep = 8;      // metres between the points of the loop's way back
constexpr float kCurveDensity = 0.125f; // points a metre of a curve
constexpr int kLeastQuarterPoints = 4;
constexpr int kLeastLoopPoints = 12;
constexpr float kRunoutMargin = 10; // metres the link runs on past the far quarter ramp
constexpr float kLoopExitClear = 3; // metres beyond the crossed road the loop's way back aims at
constexpr float kLoopBlendShare = 0.7f;

// Builds one ramp, taking local (u, v) points into the frame.
struct RampBuilder {
    const TrumpetFrame& frame;
    RampShape ramp;

    void push(float u, float v, uint8_t kind)
    {
        ramp.points.push_back(frame.ox + u * frame.ux + v * frame.vx);
        ramp.points.push_back(frame.oz + u * frame.uz + v * frame.vz);
        ramp.kinds.push_back(kind);
    }
};

// Points of a curve of the radius through the angle: max(least, ceiling of its length at the
// density).
int curvePieces(float radius, float angle, int least)
{
    return std::max(least, int(std::ceil(radius * angle * kCurveDensity)));
}

// A quarter-circle ramp on side a of U and side b of V.
RampShape quarterRamp(const TrumpetFrame& frame, const TrumpetWidths& w, const TrumpetParams& p, float a, float b)
{
    const float s = p.rampLane + p.rampGap;
    const float k = s + w.linkHalfWidth + p.quarterRadius;
    const float j = w.crossedHalfWidth + s + p.quarterRadius;
    RampBuilder out{frame, {}};
    for (int step = 0;; ++step) {
        const float t = p.taperLength - kTaperStep * float(step);
        if (!(t >= 0))
            break;
        const float f = std::clamp((p.blendLength - t) / std::max(p.blendLength, 1.0f), 0.0f, 1.0f);
        out.push(a * (k + t), b * (w.crossedMerge + smoothStep(f) * (w.crossedHalfWidth + s - w.crossedMerge)),
                 kRampOnCrossed);
    }
    const float quarter = std::numbers::pi_v<float> / 2;
    const int n = curvePieces(p.quarterRadius, quarter, kLeastQuarterPoints);
    for (int i = 1; i < n; ++i) {
        const float theta = float(i) * quarter / float(n);
        out.push(a * (k - p.quarterRadius * std::sin(theta)), b * (j - p.quarterRadius * std::cos(theta)), kRampFree);
    }
    for (int step = 0;; ++step) {
        const float d = kTaperStep * float(step);
        if (!(d <= p.taperLength + 0.01f))
            break;
        const float f = std::clamp(d / std::max(p.blendLength, 1.0f), 0.0f, 1.0f);
        out.push(a * (s + w.linkHalfWidth + smoothStep(f) * (w.linkMerge - s - w.linkHalfWidth)), b * (j + d),
                 kRampOnLink);
    }
    return out.ramp;
}

// The far side's three-quarter loop on side `orientation` of U.
RampShape loopRamp(const TrumpetFrame& frame, const TrumpetWidths& w, const TrumpetParams& p, float orientation)
{
    const float s = p.rampLane + p.rampGap;
    const float a = s + w.linkHalfWidth + p.loopRadius;
    const float b = s + w.crossedHalfWidth + p.loopRadius + p.loopSetback;
    const float c = s + w.crossedHalfWidth + p.loopSetback;
    const float l = std::max(p.loopSetback + 30, p.blendLength);
    RampBuilder out{frame, {}};
    for (int step = 0;; ++step) {
        const float t = p.taperLength - kTaperStep * float(step);
        if (!(t >= 0))
            break;
        const float f = std::clamp((l - t) / l, 0.0f, 1.0f);
        out.push(orientation * (a - t), -(w.crossedMerge + smoothStep(f) * (c - w.crossedMerge)), kRampOnCrossed);
    }
    const float sweep = 3 * std::numbers::pi_v<float> / 2;
    const int n = curvePieces(p.loopRadius, sweep, kLeastLoopPoints);
    for (int i = 1; i < n; ++i) {
        const float theta = float(i) * sweep / float(n);
        out.push(orientation * (a + p.loopRadius * std::sin(theta)), -(b - p.loopRadius * std::cos(theta)), kRampFree);
    }
    const float back = b - (w.crossedHalfWidth + kLoopExitClear);
    const float blend = std::max(std::min(kLoopBlendShare * back, p.blendLength), 1.0f);
    for (int step = 0;; ++step) {
        const float d = kLoopExitStep * float(step);
        if (!(d <= back + 0.01f))
            break;
        const float f = std::clamp(d / blend, 0.0f, 1.0f);
        out.push(orientation * (s + w.linkHalfWidth + smoothStep(f) * (w.linkMerge - s - w.linkHalfWidth)), -(b - d),
                 kRampOnLink);
    }
    return out.ramp;
}

} // namespace

void interchangeRamps(const TrumpetFrame& frame, const TrumpetWidths& widths, int orientation,
                      const TrumpetParams& params, std::vector<RampShape>& ramps, float& runout)
{
    const auto s = float(orientation);
    ramps.clear();
    ramps.push_back(quarterRamp(frame, widths, params, 1, 1));
    ramps.push_back(quarterRamp(frame, widths, params, -1, 1));
    ramps.push_back(quarterRamp(frame, widths, params, -s, -1));
    ramps.push_back(loopRamp(frame, widths, params, s));
    runout = params.rampLane + params.rampGap + widths.crossedHalfWidth + params.quarterRadius + params.taperLength +
             kRunoutMargin;
}

} // namespace qv
