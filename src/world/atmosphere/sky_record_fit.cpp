#include "world/atmosphere/sky_record_fit.h"

#include "base/dot3.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kDegreesPerRadian = 57.2957795f;
constexpr float kNearlyUpright = 1.5697963f;

Float4 colourRow(const uint8_t c[3])
{
    return {float(c[0]), float(c[1]), float(c[2]), 0.0f};
}

// The game's glow for the sun's place on the screen, in its integer arithmetic.
int screenGlow(const SkyRecord& record, const float* rotation, const float sun[3])
{
    const float ahead = dot3(rotation + 6, sun);
    const int radius = int(record.glow[1]);
    const float focal = record.glow[2];
    if (ahead <= 0.001f || record.glow[1] <= 0.0f || focal <= 0.0f)
        return 0;
    const int offset = std::abs(int(dot3(rotation, sun) / ahead * focal)) +
                       std::abs(int(dot3(rotation + 3, sun) / ahead * focal));
    if (radius <= 0 || offset >= radius)
        return 0;
    return int(record.glow[0]) * (radius - offset) / radius;
}

void zenithColour(const SkyRecord& record, float height, float out[3])
{
    const auto& entries = record.zenithAt;
    if (entries.empty() || height < entries.front().height) {
        for (int c = 0; c < 3; ++c)
            out[c] = record.zenith[c];
        return;
    }
    if (height >= entries.back().height) {
        for (int c = 0; c < 3; ++c)
            out[c] = entries.back().colour[c];
        return;
    }
    size_t i = 0;
    while (i + 1 < entries.size() && entries[i + 1].height <= height)
        ++i;
    const auto& a = entries[i];
    const auto& b = entries[i + 1];
    const float t = (height - a.height) / std::max(b.height - a.height, 1.0f);
    for (int c = 0; c < 3; ++c)
        out[c] = float(a.colour[c]) + (float(b.colour[c]) - float(a.colour[c])) * t;
}

} // namespace

bool fitSkyRecord(SkyRecordFit& fit, const SkyRecord* record, const SkyCameraView& view, const float* sun, float glow)
{
    fit.view = view;
    fit.valid = false;
    if (!record) {
        fit.reason = "no sky record this frame";
        return false;
    }
    fit.cameraName = view.text;
    if (!view.valid) {
        fit.reason = std::string("no camera: ") + view.text;
        return false;
    }
    std::vector<const SkyRecord::Layer*> ahead;
    const SkyRecord::Layer* ring = nullptr;
    for (const SkyRecord::Layer& layer : record->layers) {
        if (layer.distance > 0.0f) {
            if (!ring)
                ahead.push_back(&layer);
        } else if (layer.radius > 0.0f && !ring) {
            ring = &layer;
        }
    }
    if (ahead.empty()) {
        fit.reason = "the record has no boundary drawn ahead";
        return false;
    }
    fit.layersUsed = std::min(int(ahead.size()), SkyRecordFit::maxLayers);
    fit.layersLeft = int(ahead.size()) - fit.layersUsed;

    const float* r = view.rotation;
    const float* forwardRow = r + 6;
    const float flat = std::sqrt(forwardRow[0] * forwardRow[0] + forwardRow[2] * forwardRow[2]);
    if (flat > 1e-4f) {
        fit.forward[0] = forwardRow[0] / flat;
        fit.forward[1] = forwardRow[2] / flat;
    }
    const float h = -view.position[1];
    fit.cameraHeight = h;
    float f = forwardRow[0] * fit.forward[0] + forwardRow[2] * fit.forward[1];
    float g = -forwardRow[1];
    const float length = std::sqrt(f * f + g * g);
    if (length > 0.0f) {
        f /= length;
        g /= length;
    }
    const float pitch = std::atan2(g, f);
    fit.pitch = pitch * kDegreesPerRadian;
    const float azimuth = std::atan2(forwardRow[0], forwardRow[2]) * kDegreesPerRadian;
    float turned = std::fmod(azimuth - record->sunAt[0] + 540.0f, 360.0f);
    if (turned < 0.0f)
        turned += 360.0f;
    fit.heading = std::fabs(turned - 180.0f);

    fit.glowFromCaller = glow >= 0.0f;
    if (fit.glowFromCaller) {
        fit.glow = glow;
    } else {
        float s[3];
        const bool stated = record->sunAt[1] > SkyRecord::sunUnstated + 1.0f;
        if (stated || !sun) {
            const float u = (stated ? record->sunAt[1] : 0.0f) / kDegreesPerRadian;
            const float a = record->sunAt[0] / kDegreesPerRadian;
            s[0] = std::cos(u) * std::sin(a);
            s[1] = -std::sin(u);
            s[2] = std::cos(u) * std::cos(a);
        } else {
            std::copy(sun, sun + 3, s);
        }
        fit.glow = float(screenGlow(*record, r, s));
    }

    std::array<Float4, 16> k{};
    float zenith[3];
    zenithColour(*record, h, zenith);
    const float zenithGlow = ahead.front()->glows ? std::floor(fit.glow) : 0.0f;
    for (int c = 0; c < 3; ++c)
        k[9][size_t(c)] = std::clamp(std::floor(zenith[c]) + zenithGlow, 0.0f, 255.0f);

    float lastElevation = 0.0f;
    uint8_t lastColour[3] = {};
    for (int i = 0; i < fit.layersUsed; ++i) {
        const SkyRecord::Layer& layer = *ahead[size_t(i)];
        uint8_t colour[3];
        const bool zenithLike = i == 0 && !layer.turns &&
                                std::equal(layer.towardSun, layer.towardSun + 3, record->zenith);
        if (zenithLike) {
            for (int c = 0; c < 3; ++c)
                colour[c] = uint8_t(k[9][size_t(c)]);
        } else {
            SkyRecord::bandColourFixed(layer, fit.heading, fit.glow, colour);
        }
        const float rise = layer.height - h;
        const float elevation = std::atan2(rise, layer.distance);
        const float tilt = elevation - pitch;
        const float slope = tilt >= kNearlyUpright ? 1e9f : tilt <= -kNearlyUpright ? -1e9f : std::tan(tilt);
        k[size_t(5 + i)] = {layer.distance, rise, elevation, slope};
        k[size_t(10 + i)] = colourRow(colour);
        fit.layerGlows[i] = layer.glows;
        lastElevation = elevation;
        std::copy(colour, colour + 3, lastColour);
    }

    const float* rows = r;
    for (int i = 0; i < 3; ++i)
        k[size_t(i)] = {rows[i * 3], rows[i * 3 + 1], rows[i * 3 + 2], 0.0f};
    k[3] = {fit.forward[0], fit.forward[1], h, float(fit.layersUsed)};
    float ringPlace = -2.0f;
    uint8_t ringColour[3] = {};
    k[15] = {0.0f, 0.0f, 0.0f, -2.0f};
    if (ring && ring->radius > std::fabs(ring->height - h)) {
        ringPlace = (ring->height - h) / ring->radius;
        SkyRecord::bandColourFixed(*ring, fit.heading, fit.glow, ringColour);
        if (!std::equal(ringColour, ringColour + 3, lastColour)) {
            k[15] = colourRow(ringColour);
            k[15][3] = std::sin(lastElevation);
        }
    }
    k[4] = {std::cos(pitch), std::sin(pitch), ringPlace, record->hasGround ? 1.0f : 0.0f};
    k[14] = record->hasGround   ? colourRow(record->ground)
            : ringPlace > -2.0f ? colourRow(ringColour)
                                : colourRow(lastColour);

    fit.constants = k;
    fit.valid = true;
    fit.reason.clear();
    ++fit.builds;
    return true;
}

} // namespace qv
