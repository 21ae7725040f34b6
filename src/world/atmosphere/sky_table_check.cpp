#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/sky_table.h"
#include "world/atmosphere/table_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = AtmoStage::skyTableSize;

// The nine real spherical-harmonic bases for a direction, y up.
void shBasis(double x, double y, double z, double out[9])
{
    out[0] = 0.282095;
    out[1] = 0.488603 * y;
    out[2] = 0.488603 * z;
    out[3] = 0.488603 * x;
    out[4] = 1.092548 * x * y;
    out[5] = 1.092548 * y * z;
    out[6] = 0.315392 * (3.0 * z * z - 1.0);
    out[7] = 1.092548 * x * z;
    out[8] = 0.546274 * (x * x - y * y);
}

const float* texel(const std::vector<float>& table, int row, int column)
{
    return &table[(size_t(row) * kSize + size_t(column)) * 3];
}

} // namespace

float skyTableElevation(float v, float horizon)
{
    if (v < 0.5f) {
        const float t = 1.0f - 2.0f * v;
        return horizon + (90.0f - horizon) * t * t;
    }
    const float t = 2.0f * v - 1.0f;
    return horizon - (horizon + 90.0f) * t * t;
}

void skyTableAt(const std::vector<float>& table, float elevation, float azimuth, float horizon, Rgb& out)
{
    out = {0.0f, 0.0f, 0.0f};
    if (table.size() < size_t(kSize) * kSize * 3)
        return;
    const float last = float(kSize - 1);
    const float x = std::clamp(std::min(std::fabs(azimuth) / 180.0f, 1.0f) * float(kSize) - 0.5f, 0.0f, last);
    const float e = std::clamp(elevation, -90.0f, 90.0f);
    const float u = horizon <= e ? 0.5f - 0.5f * std::sqrt(std::clamp((e - horizon) / (90.0f - horizon), 0.0f, 1.0f))
                                 : 0.5f + 0.5f * std::sqrt(std::clamp((horizon - e) / (horizon + 90.0f), 0.0f, 1.0f));
    const float y = std::clamp(u * float(kSize) - 0.5f, 0.0f, last);
    out = bilinearRgb(table.data(), kSize, kSize, 3, x, y);
}

void AtmoStage::checkSkyTable(const std::vector<float>& table)
{
    if (!fitReady || table.size() < size_t(kSize) * kSize * 3)
        return;
    projectSkyToSh(table);
    const AtmoModel plain(fit.params);
    AtmoConstants placed;
    envConstants(placed);
    const float horizon = placed.atmoSurface[1];
    tableCheck = SkyTableCheck{};
    double sum = 0.0;
    int channels = 0;
    for (size_t i = 0; i < fitSamples.size() && i < fitLevels.size(); ++i) {
        const SkySample& s = fitSamples[i];
        const Rgb& host = fitLevels[i];
        Rgb shader = host;
        if (s.node >= 0 && s.altitude == fitSamplesAltitude) {
            Rgb radiance;
            skyTableAt(table, s.elevation, s.azimuth, horizon, radiance);
            shader = plain.displayLevels(radiance);
        }
        for (int c = 0; c < 3; ++c) {
            const float d = std::fabs(host[size_t(c)] - shader[size_t(c)]);
            sum += d;
            ++channels;
            if (d > tableCheck.worst || tableCheck.worstText.empty()) {
                tableCheck.worst = std::max(tableCheck.worst, d);
                char text[160];
                std::snprintf(text, sizeof text, "elev %.1f az %.0f: cpu %.0f,%.0f,%.0f shader %.0f,%.0f,%.0f",
                              double(s.elevation), double(s.azimuth), double(host[0]), double(host[1]), double(host[2]),
                              double(shader[0]), double(shader[1]), double(shader[2]));
                tableCheck.worstText = text;
            }
        }
    }
    tableCheck.mean = channels > 0 ? float(sum / channels) : 0.0f;
    tableCheck.compared = true;
}

void AtmoStage::projectSkyToSh(const std::vector<float>& table)
{
    if (table.size() < size_t(kSize) * kSize * 3)
        return;
    const float horizon = [&] {
        AtmoConstants placed;
        envConstants(placed);
        return placed.atmoSurface[1];
    }();
    const bool calibrated = fitReady && medium.present && correction.rows > 0;
    SkyNode nodes[SkyRecord::maxNodes];
    const int count = calibrated ? record.nodes(fit.altitudeUnits, nodes) : 0;
    const double sunAzimuth = double(record.sunAt[0]) * kPi / 180.0;
    double sums[9][3] = {};
    double basis[9];
    for (int r = 0; r < kSize; ++r) {
        const float upper = skyTableElevation(float(r) / kSize, horizon);
        if (upper <= 0.0f)
            continue;
        const float lower = std::max(skyTableElevation(float(r + 1) / kSize, horizon), 0.0f);
        const double e = 0.5 * double(upper + lower) * kPi / 180.0;
        const double weight = std::cos(e) * double(upper - lower) * kPi / 180.0 * kPi / kSize;
        const float row = calibrated ? nodeRow(nodes, count, float(e * 180.0 / kPi)) : 0.0f;
        for (int c = 0; c < kSize; ++c) {
            const double azimuth = kPi * (c + 0.5) / kSize;
            Rgb colour{texel(table, r, c)[0], texel(table, r, c)[1], texel(table, r, c)[2]};
            if (calibrated) {
                const Rgb ratio = correction.at(row, float(azimuth * 180.0 / kPi));
                for (int k = 0; k < 3; ++k)
                    colour[size_t(k)] *= ratio[size_t(k)];
            }
            for (double side : {1.0, -1.0}) {
                const double a = sunAzimuth + side * azimuth;
                shBasis(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e), basis);
                for (int b = 0; b < 9; ++b)
                    for (int k = 0; k < 3; ++k)
                        sums[b][k] += double(colour[size_t(k)]) * basis[b] * weight;
            }
        }
    }

    if (fitReady && medium.present && medium.groundAlbedo > 0.0f) {
        // The ground lit by the sun and the sky above bounces its light from below.
        const float s = fit.params.sunElevation * float(kPi / 180.0);
        const float surface = surfaceHeight > 0.0f ? surfaceHeight : fitMetresPerUnit() * fit.altitudeUnits;
        const Rgb t = model.transmittanceAt(std::max(surface, 1.0f), std::sin(s));
        double ground[3];
        for (int k = 0; k < 3; ++k) {
            const double sky = kPi * 0.282095 * sums[0][k] + (2.0 * kPi / 3.0) * 0.488603 * sums[1][k] -
                               (kPi / 4.0) * 0.315392 * sums[6][k] - (kPi / 4.0) * 0.546274 * sums[8][k];
            ground[k] = (double(t[size_t(k)]) * std::max(std::sin(double(s)), 0.0) + sky) * medium.groundAlbedo / kPi;
        }
        for (int ring = 0; ring < 45; ++ring) {
            const double e = -(ring + 0.5) / 45.0 * kPi / 2.0;
            const double weight = std::cos(e) * (kPi / 90.0) * (2.0 * kPi / 90.0);
            for (int i = 0; i < 90; ++i) {
                const double a = (i + 0.5) / 90.0 * 2.0 * kPi;
                shBasis(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e), basis);
                for (int b = 0; b < 9; ++b)
                    for (int k = 0; k < 3; ++k)
                        sums[b][k] += ground[k] * basis[b] * weight;
            }
        }
    }

    const double band[9] = {kPi,       2.0 * kPi / 3.0, 2.0 * kPi / 3.0, 2.0 * kPi / 3.0, kPi / 4.0,
                            kPi / 4.0, kPi / 4.0,       kPi / 4.0,       kPi / 4.0};
    for (int b = 0; b < 9; ++b)
        for (int k = 0; k < 3; ++k)
            ambientSh[size_t(b * 3 + k)] = float(sums[b][k] * band[b]);
    ambientShReady = true;
    ++ambientShCount;
}

bool AtmoStage::skyIrradiance(std::array<float, 27>& out) const
{
    if (!ambientShReady)
        return false;
    out = ambientSh;
    return true;
}

} // namespace qv
