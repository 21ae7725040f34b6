#include "render/sun/sun_draw_tally.h"

#include "console/draw_cmd.h"
#include "render/pictures/sprite_profile.h"
#include "render/sun/sun_sprite_profile.h"
#include "world/sun/sun_capture.h"
#include "world/sun/sun_records.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The draw's colour against the GPU's neutral 128, by its first vertex.
float sunColourBrightness(const DrawCmd& cmd)
{
    const DrawVertex& v = cmd.vertices[0];
    return (0.299f * float(v.r) + 0.587f * float(v.g) + 0.114f * float(v.b)) / 128.0f;
}

struct SunDrawBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float area() const { return std::max(1.0f, width() * height()); }
};

SunDrawBox sunBoxOf(const DrawCmd& cmd, int corners)
{
    SunDrawBox box;
    for (int i = 0; i < corners; ++i) {
        box.x0 = std::min(box.x0, float(cmd.vertices[i].x));
        box.y0 = std::min(box.y0, float(cmd.vertices[i].y));
        box.x1 = std::max(box.x1, float(cmd.vertices[i].x));
        box.y1 = std::max(box.y1, float(cmd.vertices[i].y));
    }
    return box;
}

int sunPolygonCorners(const DrawCmd& cmd)
{
    return cmd.kind == DrawCmd::triangle ? 3 : cmd.kind == DrawCmd::quad ? 4 : 0;
}

} // namespace

SpriteSummary summariseSprite(const SpriteProfile& profile)
{
    SpriteSummary summary;
    double weighted = 0.0, weights = 0.0;
    float brightest = 0.0f;
    int brightestRing = 0;
    for (int i = 0; i < kProfileRings; ++i) {
        const ProfileRing& ring = profile.rings[size_t(i)];
        const float b = 255.0f * (0.299f * ring.r + 0.587f * ring.g + 0.114f * ring.b);
        const float w = float(2 * i + 1) * std::max(ring.coverage, 0.0f);
        weighted += double(b) * w;
        weights += w;
        if (i == 0 || b > brightest) {
            brightest = b;
            brightestRing = i;
        }
    }
    summary.mean = weights == 0.0 ? 128.0f : float(weighted / weights);
    const ProfileRing& ring = profile.rings[size_t(brightestRing)];
    const float largest = std::max({ring.r, ring.g, ring.b, 0.000001f});
    summary.peakColour[0] = ring.r / largest;
    summary.peakColour[1] = ring.g / largest;
    summary.peakColour[2] = ring.b / largest;
    summary.peak = brightest > 0.0f ? brightest : 255.0f;
    return summary;
}

void SunDrawTally::addSunBody(const DrawCmd& cmd, const SpriteProfile* profile)
{
    const int corners = sunPolygonCorners(cmd);
    if (corners == 0)
        return;
    ++sunBodyDraws;
    areaOrigin[0] = cmd.offsetX;
    areaOrigin[1] = cmd.offsetY;
    if (!semiTransparencyNoted) {
        firstSemiTransparent = cmd.blend != 0 ? 1 : 0;
        semiTransparencyNoted = 1;
    }
    for (int i = 0; i < corners; ++i)
        ++positions[{int16_t(cmd.vertices[i].x), int16_t(cmd.vertices[i].y)}];
    const SunDrawBox box = sunBoxOf(cmd, corners);
    ++centres[{int16_t(std::lround((box.x0 + box.x1) / 2.0f)), int16_t(std::lround((box.y0 + box.y1) / 2.0f))}];
    bounds[0] = std::min(bounds[0], box.x0);
    bounds[1] = std::min(bounds[1], box.y0);
    bounds[2] = std::max(bounds[2], box.x1);
    bounds[3] = std::max(bounds[3], box.y1);
    const float c = sunColourBrightness(cmd);
    const float area = box.area();
    const SpriteSummary summary = profile ? summariseSprite(*profile) : SpriteSummary{};
    weightedBrightness += area * summary.mean * c;
    if (summary.peak * c > peak) {
        peak = summary.peak * c;
        std::copy(summary.peakColour, summary.peakColour + 3, peakColour);
    }
    if (area < smallestArea) {
        smallestArea = area;
        smallestBrightness = c;
        smallestProfile = profile;
        smallestHalfSide = std::min(box.width(), box.height()) / 2.0f;
    }
    if (area > largestArea) {
        largestArea = area;
        largestBrightness = c;
        largestProfile = profile;
        // A quad's corners go round in the order 0, 1, 3, 2.
        static constexpr int quadOrder[4] = {0, 1, 3, 2};
        double shoelace = 0.0;
        for (int i = 0; i < corners; ++i) {
            const DrawVertex& a = cmd.vertices[corners == 4 ? quadOrder[i] : i];
            const DrawVertex& b = cmd.vertices[corners == 4 ? quadOrder[(i + 1) % 4] : (i + 1) % 3];
            shoelace += double(a.x) * b.y - double(b.x) * a.y;
        }
        largestPolygonSide = float(std::sqrt(std::fabs(shoelace) / 2.0));
    }
}

void SunDrawTally::noteProjection(float vertexLens, float centreX, float centreY, int32_t offsetX, int32_t offsetY)
{
    if (vertexLens <= 0.001f || hasProjection)
        return;
    lens = vertexLens;
    centre[0] = centreX;
    centre[1] = centreY;
    gteOffset[0] = float(offsetX) / 65536.0f;
    gteOffset[1] = float(offsetY) / 65536.0f;
    hasProjection = 1;
}

SunCapture sunCaptureOf(const SunDrawTally& tally, SunRecords& records)
{
    SunCapture capture;
    if (tally.sunBodyDraws == 0)
        return capture;
    capture.primitives = tally.sunBodyDraws;
    for (const auto& [place, count] : tally.centres)
        capture.centres[SunCapture::packPlace(uint16_t(place.first), uint16_t(place.second))] += count;
    std::copy(tally.bounds, tally.bounds + 4, capture.box);
    capture.light = tally.weightedBrightness;
    capture.brightest = std::min(tally.peak, 255.0f);
    std::copy(tally.peakColour, tally.peakColour + 3, capture.colour);
    capture.coreRadius = tally.smallestHalfSide;
    capture.haloRadius = tally.largestPolygonSide / 2.0f;
    if (tally.smallestProfile) {
        capture.coreProfile = records.find(sunProfileOf(*tally.smallestProfile));
        capture.coreModulate = tally.smallestBrightness;
    }
    if (tally.largestProfile) {
        capture.coronaProfile = records.find(sunProfileOf(*tally.largestProfile));
        capture.coronaModulate = tally.largestBrightness;
    }
    capture.displayOrigin[0] = tally.areaOrigin[0];
    capture.displayOrigin[1] = tally.areaOrigin[1];
    if (tally.hasProjection) {
        capture.lensKnown = true;
        capture.lensH = tally.lens;
        std::copy(tally.centre, tally.centre + 2, capture.projectionCentre);
        capture.lensOffset[0] = int32_t(std::lround(tally.gteOffset[0] * 65536.0f));
        capture.lensOffset[1] = int32_t(std::lround(tally.gteOffset[1] * 65536.0f));
    }
    return capture;
}

void SunDrawTally::addFlare(const DrawCmd& cmd, const SpriteProfile* profile)
{
    ++flareDraws;
    const float c = sunColourBrightness(cmd);
    flarePeakBrightness = std::max(flarePeakBrightness, c);
    const int corners = sunPolygonCorners(cmd);
    if (corners == 0)
        return;
    const float mean = profile ? summariseSprite(*profile).mean : 128.0f;
    flareWeightedBrightness += sunBoxOf(cmd, corners).area() * mean * c;
}

} // namespace qv
