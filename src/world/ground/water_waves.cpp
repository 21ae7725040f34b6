#include "world/ground/water_waves.h"

#include "base/fnv64.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr double kG = 9.80665;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The three cascades' tiles, largest first; each holds the wavelengths its larger
// neighbour's grid is too coarse for.
struct CascadeBand {
    float size;
    float shortest;
    float longest;
};
constexpr std::array<CascadeBand, kWaveCascades> kBands{{
    {2011.0f, 2.0f * 2011.0f / 256.0f, 1e9f},
    {397.0f, 2.0f * 397.0f / 256.0f, 2.0f * 2011.0f / 256.0f},
    {79.1f, 0.06f, 2.0f * 397.0f / 256.0f},
}};

// What both passes derive from the inputs.
struct Sea {
    double cw, sw; // the wind's direction
    double cs, ss; // the swell's
    double swellK, swellSigma, swellVariance, swellShare, swellSpread;
    double peak; // the wind sea's peak frequency
    double windLength;
    double smallest;
    double spread;
    double depth;
    bool jonswap;
    uint32_t seed;
};

Sea seaOf(const WaveInputs& in)
{
    Sea sea{};
    sea.cw = std::cos(double(in.windDirection));
    sea.sw = std::sin(double(in.windDirection));
    sea.cs = std::cos(double(in.swell.direction));
    sea.ss = std::sin(double(in.swell.direction));
    const double s = in.slope;
    const double height = std::max(double(in.swell.height), 0.0);
    sea.swellK = kTwoPi / std::max(double(in.swell.wavelength), 1.0);
    sea.swellSigma = std::max(double(in.swell.band), 0.0001) * sea.swellK;
    sea.swellVariance = std::min(0.9 * s * s, sea.swellK * sea.swellK * height * height / 16.0);
    sea.swellShare = s <= 0.000001 ? 0.0 : sea.swellVariance / (s * s);
    sea.swellSpread = std::max(double(in.swell.spread), 1.0);
    const double fetch = std::max(double(in.fetch), 1000.0);
    const double wind = std::max(double(in.windSpeed), 0.1);
    sea.peak = std::max(0.877 * kG / wind, 22.0 * std::cbrt(kG * kG / (wind * fetch)));
    sea.windLength = std::max(double(in.windSpeed) * double(in.windSpeed) / kG, 0.5);
    sea.smallest = std::max(double(in.smallest), 0.06);
    sea.spread = in.spread;
    sea.depth = in.depth;
    sea.jonswap = in.jonswap;
    sea.seed = in.seed;
    return sea;
}

double peakWidth(double omega, double peak)
{
    return omega > peak ? 0.09 : 0.07;
}

// The standard normal pair of one texel: a pure function of the seed, the cascade, the row
// and the column, so that every pass and every rebuild draws the same sea.
void gaussianPair(uint32_t seed, uint32_t cascade, uint32_t z, uint32_t x, double& re, double& im)
{
    const uint32_t u = seed + 4093u * z + 7919u * cascade + x;
    uint32_t a = (u ^ (u >> 16)) * 0x7FEB352Du;
    a ^= a >> 15;
    uint32_t b = a * 0x846CA68Bu;
    b ^= b >> 16;
    uint32_t a2 = a * 0x9C2D0D6Fu;
    a2 = (a2 ^ (a2 >> 15)) * 0x846CA68Bu;
    uint32_t t = ((b ^ 0x9E3779B9u) >> 16) ^ b ^ 0x9E3779B9u;
    t *= 0x7FEB352Du;
    t = (t ^ (t >> 15)) * 0x846CA68Bu;
    constexpr double kUnit = 1.0 / 16777216.0;
    const double u1 = std::max(double((a2 ^ (a2 >> 16)) & 0xFFFFFFu) * kUnit, 1e-7);
    const double u2 = double((t ^ (t >> 16)) & 0xFFFFFFu) * kUnit * kTwoPi;
    const double rho = std::sqrt(-2.0 * std::log(u1));
    re = rho * std::cos(u2);
    im = rho * std::sin(u2);
}

// The wind sea's energy at a wavenumber, before its scale.
double windEnergy(const Sea& sea, double k2, double k, double cosTheta)
{
    const double small = std::exp(-k2 * 0.06 * 0.06);
    if (!sea.jonswap) {
        const double p = std::max(sea.spread, 0.25);
        double d = std::pow(std::abs(cosTheta), 2.0 * p);
        if (cosTheta < 0)
            d *= 0.25 / p;
        const double kl = k * sea.windLength;
        return d * small * std::exp(-1.0 / std::max(kl * kl, 0.000001)) / (k2 * k2);
    }
    const double omega = std::sqrt(kG * k);
    const double r = omega / sea.peak;
    double beta;
    if (r < 0.95)
        beta = 2.61 * std::pow(r, 1.3);
    else if (r < 1.6)
        beta = 2.28 * std::pow(r, -1.3);
    else
        beta = std::pow(10.0, -0.4 + 0.8393 * std::exp(-0.567 * std::log(r * r)));
    const double x = std::min(beta * std::acos(std::clamp(cosTheta, -1.0, 1.0)), 20.0);
    const double c = std::cosh(x);
    double d = 1.0 / (c * c);
    if (sea.spread > 1)
        d = std::pow(d, sea.spread);
    const double sigma = peakWidth(omega, sea.peak);
    double s = std::pow(3.3, std::exp(-(r - 1) * (r - 1) / (2 * sigma * sigma))) *
               std::exp(-1.25 / std::max(r * r * r * r, 0.000001)) / (k2 * k2);
    if (sea.depth > 0)
        s *= tmaFactor(omega, sea.depth, kG);
    return d * small * s;
}

} // namespace

double tmaFactor(double omega, double depth, double g)
{
    const double wh = omega * std::sqrt(depth / g);
    if (wh >= 2)
        return 1;
    if (wh <= 1)
        return 0.5 * wh * wh;
    return 1 - 0.5 * (2 - wh) * (2 - wh);
}

double jonswapVariance(double peak, double alpha, double g, double depth)
{
    constexpr int kSteps = 2000;
    const double step = (12.0 - 0.05) * peak / kSteps;
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double omega = 0.05 * peak + (i + 0.5) * step;
        if (omega <= 0.0001)
            continue;
        const double sigma = peakWidth(omega, peak);
        const double q = (omega - peak) / (sigma * peak);
        double s = alpha * g * g / std::pow(omega, 5) * std::exp(-1.25 * std::pow(peak / omega, 4)) *
                   std::pow(3.3, std::exp(-q * q / 2));
        if (depth > 0)
            s *= tmaFactor(omega, depth, g);
        sum += s * step;
    }
    return sum;
}

SpectrumSums spectrumPass(WaveField& field, const WaveInputs& inputs, double windScale, double swellScale, bool write,
                          uint32_t side)
{
    const Sea sea = seaOf(inputs);
    SpectrumSums sums;
    side = std::min(side, kWaveSide);
    // A smaller spectrum is the middle of the full one: its texel (z, x) is the full one's
    // (z + margin, x + margin), with that texel's wavenumber and random pair.
    const uint32_t margin = (kWaveSide - side) / 2;
    const double middle = double(side / 2);
    for (uint32_t c = 0; c < kWaveCascades; ++c) {
        WaveCascade& cascade = field.cascades[c];
        const double dk = kTwoPi / cascade.size;
        for (uint32_t z = 0; z < side; ++z) {
            for (uint32_t x = 0; x < side; ++x) {
                float* texel = write ? &cascade.spectrum[(size_t(z) * side + x) * 4] : nullptr;
                const double kx = (double(x) - middle) * dk;
                const double kz = (double(z) - middle) * dk;
                const double k2 = kx * kx + kz * kz;
                const double k = std::sqrt(k2);
                const double wavelength = k2 < 1e-12 ? 0.0 : kTwoPi / k;
                if (k2 < 1e-12 || wavelength < cascade.shortest || wavelength >= cascade.longest) {
                    if (texel)
                        texel[0] = texel[1] = 0;
                    continue;
                }
                const double cosTheta = (kx * sea.cw + kz * sea.sw) / k;
                const double ew = windScale * windEnergy(sea, k2, k, cosTheta);
                double es = 0;
                const double along = (kx * sea.cs + kz * sea.ss) / k;
                if (sea.swellShare > 0 && swellScale > 0 && along > 0) {
                    const double off = (k - sea.swellK) / sea.swellSigma;
                    es = std::exp(-off * off / 2) * swellScale * std::pow(along, 2 * sea.swellSpread);
                }
                const double e = ew + es;
                const bool dropped = wavelength < sea.smallest;
                double re, im;
                gaussianPair(sea.seed, c, z + margin, x + margin, re, im);
                if (texel) {
                    const double amplitude = dropped ? 0.0 : std::sqrt(std::max(e, 0.0) * 0.5) * dk;
                    texel[0] = float(amplitude * re);
                    texel[1] = float(amplitude * im);
                }
                const double w = 2 * (re * re + im * im);
                const double hv = dk * dk * 0.5 * w;
                const double sv = k2 * hv;
                sums.windSlope += sv * ew;
                sums.swellSlope += sv * es;
                sums.windHeight += hv * ew;
                sums.swellHeight += hv * es;
                if (dropped)
                    sums.droppedSlope += sv * e;
            }
        }
    }
    return sums;
}

void buildWaveField(WaveField& field, const WaveInputs& inputs)
{
    const Sea sea = seaOf(inputs);
    const double s = inputs.slope;
    field.slope = inputs.slope;
    field.windSpeed = inputs.windSpeed;
    field.windDirection = inputs.windDirection;
    const double swellVariance = sea.swellVariance;
    field.swellSlope = float(std::sqrt(swellVariance));
    const uint32_t side = std::has_single_bit(inputs.side) && inputs.side >= kLeastWaveSide && inputs.side <= kWaveSide
                              ? inputs.side
                              : kWaveSide;
    field.side = side;
    for (uint32_t c = 0; c < kWaveCascades; ++c) {
        WaveCascade& cascade = field.cascades[c];
        cascade.size = kBands[c].size;
        cascade.shortest = kBands[c].shortest;
        cascade.longest = kBands[c].longest;
        cascade.spectrum.assign(size_t(side) * side * 4, 0.0f);
        cascade.slopeVariance = 0;
    }

    const double swellHeight = std::max(double(inputs.swell.height), 0.0);
    const SpectrumSums measured = spectrumPass(field, inputs, 1.0, sea.swellShare > 0 || swellHeight > 0 ? 1.0 : 0.0,
                                               false);
    double windScale, swellScale;
    if (!inputs.jonswap) {
        windScale = measured.windSlope <= 1e-30 ? 0.0 : (s * s - swellVariance) / measured.windSlope;
        swellScale = measured.swellSlope <= 1e-30 ? 0.0 : swellVariance / measured.swellSlope;
    } else {
        const double wind = std::max(double(inputs.windSpeed), 0.1);
        const double fetch = std::max(double(inputs.fetch), 1000.0);
        const double alpha = 0.076 * std::pow(wind * wind / (fetch * kG), 0.22);
        windScale = measured.windHeight <= 1e-30
                        ? 0.0
                        : jonswapVariance(sea.peak, alpha, kG, inputs.depth) / measured.windHeight;
        swellScale = measured.swellHeight <= 1e-30 ? 0.0 : (swellHeight * swellHeight / 16.0) / measured.swellHeight;
    }
    const SpectrumSums written = spectrumPass(field, inputs, windScale, swellScale, true, side);
    // The slope the full spectra carry, and what smaller ones keep of it: the rest goes to
    // the roughness with the waves shorter than the smallest put in.
    const double resolved = windScale * measured.windSlope + swellScale * measured.swellSlope;
    const SpectrumSums keptSums = side == kWaveSide ? measured : spectrumPass(field, inputs, 1.0, 1.0, false, side);
    const double kept = windScale * keptSums.windSlope + swellScale * keptSums.swellSlope;
    const double dropped = written.droppedSlope;
    field.unresolvedSlope = float(std::max(0.0, s * s - resolved) + std::max(0.0, resolved - kept) + dropped);
    field.resolvedSlope = float(std::max(0.0, kept - dropped));
    field.slope = float(std::sqrt(std::max(resolved, s * s)));

    // Each texel carries the conjugate of its mirror across the centre, so the backends can
    // animate h(k) and h(-k) from one read.
    const uint32_t mask = side - 1;
    const double middle = double(side / 2);
    double heightSum = 0;
    for (uint32_t c = 0; c < kWaveCascades; ++c) {
        WaveCascade& cascade = field.cascades[c];
        std::vector<float>& sp = cascade.spectrum;
        for (uint32_t z = 0; z < side; ++z) {
            for (uint32_t x = 0; x < side; ++x) {
                const size_t mirror = (size_t((side - z) & mask) * side + ((side - x) & mask)) * 4;
                float* texel = &sp[(size_t(z) * side + x) * 4];
                texel[2] = sp[mirror];
                texel[3] = -sp[mirror + 1];
            }
        }
        const double dk = kTwoPi / cascade.size;
        double slopeSum = 0;
        for (uint32_t z = 0; z < side; ++z) {
            for (uint32_t x = 0; x < side; ++x) {
                const float* texel = &sp[(size_t(z) * side + x) * 4];
                double squares = 0;
                for (int i = 0; i < 4; ++i)
                    squares += double(texel[i]) * double(texel[i]);
                const double kx = (double(x) - middle) * dk;
                const double kz = (double(z) - middle) * dk;
                heightSum += squares;
                slopeSum += squares * (kx * kx + kz * kz);
            }
        }
        cascade.slopeVariance = float(slopeSum);
    }
    const double kp = sea.peak * sea.peak / kG;
    field.peakWavelength = float(kTwoPi / std::max(kp, 0.000001));
    field.significantHeight = float(4.0 * std::sqrt(heightSum));
    field.built = true;
}

void WaterWaves::prepare(const RendererOptions& options, const TerrainStage& stage, WaveField& field,
                         WaveConstants& constants)
{
    constexpr double kDegrees = std::numbers::pi / 180.0;
    float slope = options.steepness;
    if (slope <= 0)
        slope = float(std::sqrt(std::max(0.0, 0.003 + 0.00512 * std::max(double(options.windSpeed), 0.0))));
    WaveInputs inputs;
    inputs.windSpeed = options.windSpeed;
    inputs.windDirection = float(options.waterWind * kDegrees);
    inputs.slope = slope;
    inputs.seed = options.shore.seed;
    inputs.swell = {options.swell, options.swellLength, float(options.swellDir * kDegrees), options.swellSpread,
                    options.swellBand};
    inputs.smallest = options.smallest;
    inputs.spread = options.spread;
    inputs.jonswap = options.jonswap;
    inputs.fetch = options.fetch * 1000.0f;
    inputs.depth = stage.water.depthMean;
    inputs.side = waveSpectrumSide(options);
    buildWaveField(field, inputs);

    constants = WaveConstants{};
    constants.peakWavelength = field.peakWavelength;
    constants.significantHeight = field.significantHeight;
    constants.resolvedSlope = field.resolvedSlope;
    constants.roughnessVariance = field.unresolvedSlope;
    // The cascades the shading leaves out give their slope to its roughness instead.
    const uint32_t count = uint32_t(std::clamp(options.cascades, 1, int32_t(kWaveCascades)));
    for (uint32_t i = count; i < kWaveCascades; ++i) {
        constants.roughnessVariance += field.cascades[i].slopeVariance;
        constants.resolvedSlope = std::max(0.0f, constants.resolvedSlope - field.cascades[i].slopeVariance);
    }
    constants.cascadeCount = count;
    for (uint32_t i = 0; i < count; ++i)
        constants.cascadeSizes[i] = field.cascades[i].size;
}

uint64_t waveSettingsKey(const RendererOptions& options)
{
    const float values[] = {options.windSpeed,
                            options.waterWind,
                            options.steepness,
                            float(options.shore.seed),
                            options.swell,
                            options.swellLength,
                            options.swellDir,
                            options.swellBand,
                            options.swellSpread,
                            options.smallest,
                            options.spread,
                            options.jonswap ? 1.0f : 0.0f,
                            options.fetch,
                            float(options.cascades),
                            float(waveSpectrumSide(options))};
    uint64_t key = Fnv64::start;
    for (float value : values)
        key = fnv64Step(key, std::bit_cast<uint32_t>(value));
    return key;
}

uint32_t waveSpectrumSide(const RendererOptions& options)
{
    const uint32_t side = options.waveSide;
    return std::has_single_bit(side) && side >= kLeastWaveSide && side <= kWaveSide ? side : kWaveSide;
}

std::array<float, 12> waveBlock(float patchLength, float time, uint32_t cascade, const RendererOptions& options)
{
    const uint32_t side = waveSpectrumSide(options);
    return {float(side),
            patchLength,
            time,
            float(cascade),
            1.0f / float(side),
            9.80665f,
            1.0f,
            std::max(options.drift, 0.0f),
            std::max(options.chop, 0.0f),
            0.0f,
            0.0f,
            0.0f};
}

} // namespace qv
