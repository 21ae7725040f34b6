#include "world/atmosphere/atmo_stage.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kAuditDegreesPerRadian = 57.2957795f;

// Degrees 0..180 between a horizontal direction's azimuth and the sun's.
float headingFromSun(float x, float z, float sunAzimuth)
{
    const float azimuth = std::atan2(x, z) * kAuditDegreesPerRadian;
    return std::fabs(std::fmod(azimuth - sunAzimuth + 540.0f, 360.0f) - 180.0f);
}

} // namespace

void AtmoStage::auditDrawnSky()
{
    const int32_t worstEverFrame = audit.worstEverFrame;
    const float worstEver = audit.worstEver;
    audit = SkyAudit{};
    audit.worstEver = worstEver;
    audit.worstEverFrame = worstEverFrame;
    if (!fitReady || drawnSky.empty())
        return;
    const bool own = medium.present;
    const AtmoConstants& k = constants;
    SkyNode nodes[SkyRecord::maxNodes];
    const int count = record.nodes(own ? fit.altitudeUnits : altitudeUnits, nodes);
    const float sunAzimuth = record.sunAt[0];
    const float frameHeading = headingFromSun(camera.rotation[6], camera.rotation[8], sunAzimuth);
    const float altitude = fitMetresPerUnit() * altitudeUnits;
    const float groundLine = k.atmoExtra[0];
    const float strength = k.atmoOzone[3];
    const float* r = camera.rotation;

    auto levelsAt = [&](float elevation, float heading, bool atFrame, Rgb& out) {
        if (groundLine > -999.0f && groundLine > elevation) {
            for (int c = 0; c < 3; ++c)
                out[size_t(c)] = record.ground[c];
            return;
        }
        Rgb radiance;
        Rgb transmittance;
        model.skyRadiance(altitude, elevation, heading, 0.0f, 32, 12, radiance, transmittance);
        const float row = nodeRow(nodes, count, elevation);
        const int lowRow = std::clamp(int(row), 0, std::max(count - 1, 0));
        const int highRow = std::min(lowRow + 1, std::max(count - 1, 0));
        const float share = count > 0 ? record.glowShare(nodes[lowRow]) +
                                            (record.glowShare(nodes[highRow]) - record.glowShare(nodes[lowRow])) *
                                                (row - float(lowRow))
                                      : 0.0f;
        const float glow = atFrame ? share * k.atmoVeil[3] : 0.0f;
        const Rgb cell = correction.at(row, heading);
        if (!own) {
            for (float& c : radiance)
                c += k.atmoVeil[0];
            out = model.displayLevels(radiance);
            for (int c = 0; c < 3; ++c)
                out[size_t(c)] += cell[size_t(c)] * strength + glow;
        } else {
            float exposed[3];
            for (int c = 0; c < 3; ++c)
                exposed[c] = (radiance[size_t(c)] * cell[size_t(c)] * k.atmoTransport[2] + k.atmoVeil[0]) *
                             k.atmoGrade[size_t(c)] * k.atmoSun[3];
            const float peak = std::max({exposed[0], exposed[1], exposed[2]});
            const float white = std::clamp((peak - 1.0f) / (peak + 4.0f), 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float mapped = std::pow(std::clamp(exposed[c], 0.0f, 1.0f), 1.0f / model.params.gamma);
                out[size_t(c)] = (mapped + (1.0f - mapped) * white) * 255.0f + glow;
            }
        }
        for (float& c : out)
            c = std::clamp(c, 0.0f, 255.0f);
    };

    double sumOwn = 0.0;
    double sumFrame = 0.0;
    for (const DrawnSkyVertex& v : drawnSky) {
        if (v.skip || v.focal <= 0.0f)
            continue;
        float view[3] = {(v.x - v.centreX) / v.focal, (v.y - v.centreY) / v.focal, 1.0f};
        const float length = std::sqrt(view[0] * view[0] + view[1] * view[1] + 1.0f);
        for (float& c : view)
            c /= length;
        // The rotation takes the world to the view: its transpose turns the view back.
        const float world[3] = {r[0] * view[0] + r[3] * view[1] + r[6] * view[2],
                                r[1] * view[0] + r[4] * view[1] + r[7] * view[2],
                                r[2] * view[0] + r[5] * view[1] + r[8] * view[2]};
        const float elevation = std::asin(std::clamp(-world[1], -1.0f, 1.0f)) * kAuditDegreesPerRadian;
        const float ownHeading = headingFromSun(world[0], world[2], sunAzimuth);
        Rgb atOwn;
        Rgb atFrame;
        levelsAt(elevation, ownHeading, false, atOwn);
        levelsAt(elevation, frameHeading, true, atFrame);
        for (int c = 0; c < 3; ++c) {
            const float dOwn = std::fabs(atOwn[size_t(c)] - float(v.colour[c]));
            const float dFrame = std::fabs(atFrame[size_t(c)] - float(v.colour[c]));
            sumOwn += dOwn;
            sumFrame += dFrame;
            audit.worstOwn = std::max(audit.worstOwn, dOwn);
            audit.worstFrame = std::max(audit.worstFrame, dFrame);
        }
        ++audit.vertices;
    }
    if (audit.vertices > 0) {
        audit.meanOwn = float(sumOwn / (3.0 * audit.vertices));
        audit.meanFrame = float(sumFrame / (3.0 * audit.vertices));
    }
    if (audit.worstFrame > audit.worstEver) {
        audit.worstEver = audit.worstFrame;
        audit.worstEverFrame = frame;
    }
}

} // namespace qv
