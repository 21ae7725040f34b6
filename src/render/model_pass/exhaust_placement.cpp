#include "render/model_pass/exhaust_placement.h"

#include "render/model_pass/blackbody.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr double kAirKelvin = 288.0;
constexpr double kSpreadingRate = 0.11;
constexpr double kTurbulenceHz = 8.0;

Float4 row(const std::array<float, 3>& xyz, double w)
{
    return {xyz[0], xyz[1], xyz[2], float(w)};
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

double smooth(double t)
{
    return (3.0 - 2.0 * t) * t * t;
}

} // namespace

void ExhaustPlacement::makeBlock(const ExhaustNozzleState& state, float clockSeconds, ModelExhaustBlock& block) const
{
    const double s = unitsPerMetre;
    const double a = clamp01(state.afterburner);
    const double h = clamp01(state.throttle);
    const double radius = state.exitRadius;
    const double diameter = 2.0 * radius;
    const double holders = state.holdersDepth;

    // The flame front moves from the holders to the exit as the afterburner rises.
    const double front = a <= 0.5 ? -(1.0 - 2.0 * a) * holders : 0.0;
    const bool lit = a > 0.005;
    double flameKelvin = lit ? 1600.0 + 450.0 * a : 0.0;
    const double o = clamp01((a - 0.3) / 0.7);
    const double q = clamp01(a / 0.3);
    const double soot = smooth(o) * smooth(o);
    const double pipeSoot = smooth(q) * 0.07;
    const double band = lit ? (1.0 - 0.55 * a * a) * (0.65 * a + 0.35) : 0.0;
    double flameLength = lit ? (6.0 * a + 2.0) * diameter : 0.0;

    const double dryKelvin = (double(state.dryGasKelvin) - kAirKelvin) * h + kAirKelvin;
    double coreKelvin = dryKelvin;
    if (lit && flameKelvin > dryKelvin)
        coreKelvin = (flameKelvin - dryKelvin) * a + dryKelvin;
    const double farEnd = lit ? s * (0.1 * diameter + flameLength) : s * (0.25 * holders + front);
    if (flameKelvin <= dryKelvin) {
        flameKelvin = 0.0;
        flameLength = 0.0;
    }

    const double mach = (lit ? 0.55 * a : 0.0) + (h >= 0.6 ? std::min(0.45 + 1.375 * (h - 0.6), 1.0) : 0.75 * h);
    // The speed of sound of gas with a ratio of heats of 1.33 and R = 287 at the static
    // temperature.
    const double speed = mach * std::sqrt(381.71 * coreKelvin / (1.0 + 0.165 * mach * mach));
    const double core = std::pow(kAirKelvin / coreKelvin, 0.2) * (1.1 * mach * mach + 4.2) * diameter;
    const double cells = mach > 1.02 ? std::sqrt(mach * mach - 1.0) * 1.22 * diameter : 0.0;

    block.meExit = row(exit, s * radius);
    block.meAxis = row(axis, s * holders);
    block.meU = row(u, s * std::max(radius, double(state.nozzleRadius)));
    block.meV = row(v, farEnd);
    block.meFlame = float4Of(s * front, flameKelvin, 0.04 * soot / s,
                             band * 1500.0 / (blackbodyXyz(1000.0)[1] * 683.0 * 1e-9) / s);
    block.meJet = float4Of(kSpreadingRate, s * cells, s * core, pixelScale);
    block.meGas = float4Of(kAirKelvin, coreKelvin, 12.0 * s * core, clockSeconds);
    block.meHaze = float4Of(0.6 * s * speed, kTurbulenceHz, 0.0, dryKelvin);
    block.mePlume = float4Of(s * flameLength, std::max(0.0, double(state.hazeStrength)), pipeSoot / s, 0.0);
    block.meHolder = float4Of(std::max(0, state.gutters), state.gutterPhaseDegrees * std::numbers::pi / 180.0,
                              s * state.ringRadii[0], s * state.ringRadii[1]);
}

} // namespace qv
