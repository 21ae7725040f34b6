#include "render/pictures/sprite_profile.h"

#include "world/stage/sprite_centres.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace qv {

namespace {

constexpr uint32_t kFitBudget = 4096;
constexpr int kLastRing = kProfileRings - 1;
constexpr int kShareAngles = 512;

uint32_t alphaOf(uint32_t texel)
{
    return texel >> 24;
}

uint32_t channel(uint32_t texel, int c)
{
    return (texel >> (16 - 8 * c)) & 0xFF;
}

// The outline step's integer luma; -1 for a transparent texel.
int64_t texelLuma(uint32_t texel)
{
    if (alphaOf(texel) == 0)
        return -1;
    return int64_t(channel(texel, 0)) * 299 + int64_t(channel(texel, 1)) * 587 + int64_t(channel(texel, 2)) * 114;
}

float ringLuma(const ProfileRing& ring)
{
    return 0.299f * ring.r + 0.587f * ring.g + 0.114f * ring.b;
}

// Where a texel's centre falls between two rings about (x, y).
void ringPlace(uint32_t tx, uint32_t ty, float x, float y, double scale, int& k, double& f)
{
    const double d = std::clamp(std::hypot(tx + 0.5 - x, ty + 0.5 - y) * scale, 0.0, 1.0);
    const double e = kLastRing * d;
    k = int(std::floor(e));
    f = e - k;
}

// The radius of the inscribed circle about (cx, cy) from the sprite's sides at `right`
// and `bottom`; 1e9 when no side lies beyond the centre.
float inscribed(float cx, float cy, float right, float bottom)
{
    float in = 1e9f;
    if (cx > 0)
        in = std::min(in, cx);
    if (cx < right)
        in = std::min(in, right - cx);
    if (cy > 0)
        in = std::min(in, cy);
    if (cy < bottom)
        in = std::min(in, bottom - cy);
    return in;
}

void cutAtCircle(const uint32_t* texels, uint32_t width, uint32_t height, float cx, float cy, SpriteProfile& p)
{
    const float w = float(width), h = float(height);
    const float in = inscribed(cx, cy, w, h);
    const float inInner = inscribed(cx, cy, w - 1, h - 1);
    int64_t outside = 0, outsideVisible = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) > in) {
                ++outside;
                if (alphaOf(texels[size_t(y) * width + x]) >= 1)
                    ++outsideVisible;
            }
    const float rmax = p.radiusScale <= 1e-9f ? 0.0f : 1.0f / p.radiusScale;
    if (in < 1e8f && inInner < 1e8f && outside > 0 && 4 * outsideVisible < outside && rmax > inInner) {
        p.cutAtCircle = true;
        for (int k = 0; k < kProfileRings; ++k)
            if (float(k) * rmax / kLastRing > inInner - 0.25f)
                p.rings[size_t(k)].coverage = 0;
    }
}

void measureRingShares(uint32_t width, uint32_t height, float cx, float cy, SpriteProfile& p)
{
    const float rmax = p.radiusScale <= 1e-9f ? 0.0f : 1.0f / p.radiusScale;
    const float w = float(width), h = float(height);
    for (int k = 0; k < kProfileRings; ++k) {
        const float r = float(k) * rmax / kLastRing;
        int inside = 0;
        for (int i = 0; i < kShareAngles; ++i) {
            const float a = (float(i) + 0.5f) * 2.0f * std::numbers::pi_v<float> / kShareAngles;
            const float px = cx + r * std::cos(a), py = cy + r * std::sin(a);
            if (px >= 0 && px <= w && py >= 0 && py <= h)
                ++inside;
        }
        p.ringShares[size_t(k)] = float(inside) / kShareAngles;
    }
    const float first = std::max(p.ringShares[1], 1e-6f);
    for (float& share : p.ringShares)
        share = std::min(share / first, 1.0f);
    p.ringShares[0] = 1.0f;
}

// Mirrors an index past either end back into 0..63, or wraps it for a whole turn.
int directionIndex(int i, bool wraps)
{
    if (wraps)
        return (i % kOutlineDirections + kOutlineDirections) % kOutlineDirections;
    if (i < 0)
        return -i - 1;
    if (i >= kOutlineDirections)
        return 2 * kOutlineDirections - 1 - i;
    return i;
}

} // namespace

const char* spriteWhyNotText(uint8_t code)
{
    switch (SpriteProfileReason(code)) {
    case SpriteProfileReason::None: return "none";
    case SpriteProfileReason::Untextured: return "untextured: geometry the game computes, not a sprite";
    case SpriteProfileReason::PaletteNotLive: return "the primitive was not seen while its palette was live";
    case SpriteProfileReason::TextureWindow: return "a texture window is in force";
    case SpriteProfileReason::BlendNotNothing: return "a blend where drawing black is not drawing nothing";
    case SpriteProfileReason::MixedTransparency: return "opaque and semi-transparent texels in one sprite";
    case SpriteProfileReason::NotRadial: return "the texels are not a radial profile";
    case SpriteProfileReason::OverBudget: return "the sprite is larger than the fit's cost budget";
    }
    return "none";
}

float scoreProfileCentre(const uint32_t* texels, uint32_t width, uint32_t height, float x, float y, ProfileRings& rings,
                         float& radiusScale)
{
    const double w = width, h = height, cx = x, cy = y;
    const double rmax = std::max(
        {std::hypot(cx, cy), std::hypot(w - cx, cy), std::hypot(cx, h - cy), std::hypot(w - cx, h - cy)});
    const double scale = rmax <= 1e-6 ? 0.0 : 1.0 / rmax;
    radiusScale = float(scale);

    std::array<double, kProfileRings> total{}, visible{};
    std::array<std::array<double, 3>, kProfileRings> sums{};
    int64_t visibleTexels = 0;
    for (uint32_t ty = 0; ty < height; ++ty)
        for (uint32_t tx = 0; tx < width; ++tx) {
            const uint32_t texel = texels[size_t(ty) * width + tx];
            int k = 0;
            double f = 0;
            ringPlace(tx, ty, x, y, scale, k, f);
            const int k1 = std::min(k + 1, kLastRing);
            total[size_t(k)] += 1 - f;
            total[size_t(k1)] += f;
            if (alphaOf(texel) < 1)
                continue;
            ++visibleTexels;
            visible[size_t(k)] += 1 - f;
            visible[size_t(k1)] += f;
            for (int c = 0; c < 3; ++c) {
                sums[size_t(k)][size_t(c)] += channel(texel, c) * (1 - f);
                sums[size_t(k1)][size_t(c)] += channel(texel, c) * f;
            }
        }

    ProfileRing previous;
    int firstSeen = -1;
    for (int k = 0; k < kProfileRings; ++k) {
        ProfileRing& ring = rings[size_t(k)];
        if (visible[size_t(k)] > 1e-9) {
            ring.r = float(sums[size_t(k)][0] / visible[size_t(k)] / 255.0);
            ring.g = float(sums[size_t(k)][1] / visible[size_t(k)] / 255.0);
            ring.b = float(sums[size_t(k)][2] / visible[size_t(k)] / 255.0);
            if (firstSeen < 0)
                firstSeen = k;
        } else {
            ring.r = previous.r;
            ring.g = previous.g;
            ring.b = previous.b;
        }
        ring.coverage = total[size_t(k)] <= 1e-9 ? 0.0f : float(visible[size_t(k)] / total[size_t(k)]);
        previous = ring;
    }
    for (int k = 0; k < firstSeen; ++k) {
        rings[size_t(k)].r = rings[size_t(firstSeen)].r;
        rings[size_t(k)].g = rings[size_t(firstSeen)].g;
        rings[size_t(k)].b = rings[size_t(firstSeen)].b;
    }
    // Rings no texel reaches take their coverage from the weighed rings on either side.
    for (int k = 0; k < kProfileRings; ++k) {
        if (total[size_t(k)] > 1e-9)
            continue;
        int before = k - 1, after = k + 1;
        while (before >= 0 && total[size_t(before)] <= 1e-9)
            --before;
        while (after < kProfileRings && total[size_t(after)] <= 1e-9)
            ++after;
        const bool hasBefore = before >= 0, hasAfter = after < kProfileRings;
        float coverage = 0;
        if (hasBefore && hasAfter) {
            const float t = float(k - before) / float(after - before);
            const float a = rings[size_t(before)].coverage, b = rings[size_t(after)].coverage;
            coverage = a + (b - a) * t;
        } else if (hasBefore) {
            coverage = rings[size_t(before)].coverage;
        } else if (hasAfter) {
            coverage = rings[size_t(after)].coverage;
        }
        rings[size_t(k)].coverage = coverage;
    }

    if (visibleTexels == 0)
        return 0.0f;
    double error = 0;
    for (uint32_t ty = 0; ty < height; ++ty)
        for (uint32_t tx = 0; tx < width; ++tx) {
            const uint32_t texel = texels[size_t(ty) * width + tx];
            if (alphaOf(texel) < 1)
                continue;
            int k = 0;
            double f = 0;
            ringPlace(tx, ty, x, y, scale, k, f);
            const ProfileRing& a = rings[size_t(k)];
            const ProfileRing& b = rings[size_t(std::min(k + 1, kLastRing))];
            const double predicted[3] = {255.0 * (a.r * (1 - f) + b.r * f), 255.0 * (a.g * (1 - f) + b.g * f),
                                         255.0 * (a.b * (1 - f) + b.b * f)};
            for (int c = 0; c < 3; ++c) {
                const double d = channel(texel, c) - predicted[c];
                error += d * d;
            }
        }
    return float(std::sqrt(error / (3.0 * double(visibleTexels))));
}

bool profileFallsOff(const ProfileRings& rings)
{
    float highest = -FLT_MAX, lowest = FLT_MAX, rise = 0;
    bool any = false;
    for (const ProfileRing& ring : rings) {
        if (ring.coverage < 0.5f)
            continue;
        const float l = ringLuma(ring);
        highest = std::max(highest, l);
        if (any)
            rise = std::max(rise, l - lowest);
        lowest = std::min(lowest, l);
        any = true;
    }
    return any && highest > 0 && rise <= 0.04f * highest;
}

void traceProfileOutlines(const uint32_t* texels, uint32_t width, uint32_t height, float centreX, float centreY,
                          float fractionX, float fractionY, SpriteProfile& profile)
{
    profile.outlineKind = OutlineSpan::none;
    profile.outlineCount = 0;
    profile.offRound = 0;
    if (!profileFallsOff(profile.rings))
        return;

    std::vector<int64_t> lumas;
    for (size_t i = 0; i < size_t(width) * height; ++i)
        if (alphaOf(texels[i]) >= 1)
            lumas.push_back(texelLuma(texels[i]));
    std::sort(lumas.begin(), lumas.end());
    lumas.erase(std::unique(lumas.begin(), lumas.end()), lumas.end());
    if (lumas.size() < 2)
        return;
    lumas.erase(lumas.begin());
    std::vector<int64_t> thresholds;
    const size_t n = lumas.size();
    if (n >= 16) {
        for (size_t j = 0; j < size_t(kProfileOutlines); ++j)
            thresholds.push_back(lumas[(n - 1) * j / 14]);
    } else {
        thresholds = lumas;
    }

    const auto edge = [](float f) { return f == 0.0f || f == 1.0f; };
    const OutlineSpan kind = edge(fractionX) && edge(fractionY) ? OutlineSpan::corner
                             : edge(fractionX)                  ? OutlineSpan::leftOrRightEdge
                             : edge(fractionY)                  ? OutlineSpan::topOrBottomEdge
                                                                : OutlineSpan::middle;
    const float sx = fractionX > 0.5f ? -1.0f : 1.0f;
    const float sy = fractionY > 0.5f ? -1.0f : 1.0f;
    const float pi = std::numbers::pi_v<float>;

    std::vector<std::array<float, kOutlineDirections>> radii(thresholds.size());
    for (auto& r : radii)
        r.fill(0.0f);
    const float reach = std::hypot(float(width), float(height));
    for (int j = 0; j < kOutlineDirections; ++j) {
        const float t = (float(j) + 0.5f) / kOutlineDirections;
        float dx = 0, dy = 0;
        switch (kind) {
        case OutlineSpan::corner: dx = sx * std::cos(t * 0.5f * pi), dy = sy * std::sin(t * 0.5f * pi); break;
        case OutlineSpan::topOrBottomEdge: dx = std::cos(t * pi), dy = sy * std::sin(t * pi); break;
        case OutlineSpan::leftOrRightEdge: dx = sx * std::cos(t * pi - pi / 2), dy = std::sin(t * pi - pi / 2); break;
        default: dx = std::cos(2 * pi * t - pi), dy = std::sin(2 * pi * t - pi); break;
        }
        for (int step = 0;; ++step) {
            const float s = float(step) * 0.05f;
            if (s > reach)
                break;
            const float px = centreX + s * dx, py = centreY + s * dy;
            if (px < 0 || py < 0 || px >= float(width) || py >= float(height))
                continue;
            const int64_t luma = texelLuma(texels[size_t(uint32_t(py)) * width + uint32_t(px)]);
            for (size_t i = 0; i < thresholds.size(); ++i)
                if (luma >= thresholds[i])
                    radii[i][size_t(j)] = s;
        }
    }

    const float span = kind == OutlineSpan::corner ? pi / 2 : kind == OutlineSpan::middle ? 2 * pi : pi;
    const float step = span / kOutlineDirections;
    struct Outline {
        float mean;
        std::array<float, kOutlineDirections> shape;
    };
    std::vector<Outline> outlines;
    for (const auto& r : radii) {
        float sum = 0;
        for (float v : r)
            sum += v;
        const float mean = sum / kOutlineDirections;
        if (mean == 0)
            continue;
        Outline outline{mean, {}};
        if (mean < 2.5f) {
            outline.shape.fill(1.0f);
        } else {
            const int half = std::max(0, int(std::lroundf(1.5f / (mean * step) * 0.5f)));
            for (int j = 0; j < kOutlineDirections; ++j) {
                float window = 0;
                for (int i = j - half; i <= j + half; ++i)
                    window += r[size_t(directionIndex(i, kind == OutlineSpan::middle))];
                outline.shape[size_t(j)] = std::clamp(window / float(2 * half + 1) / mean, 0.5f, 2.0f);
            }
        }
        outlines.push_back(outline);
    }
    std::stable_sort(outlines.begin(), outlines.end(),
                     [](const Outline& a, const Outline& b) { return a.mean < b.mean; });
    if (outlines.empty())
        return;
    float squares = 0;
    for (size_t i = 0; i < outlines.size(); ++i) {
        profile.outlineRadii[i] = outlines[i].mean;
        profile.outlineShapes[i] = outlines[i].shape;
        for (float v : outlines[i].shape)
            squares += (v - 1) * (v - 1);
    }
    profile.outlineCount = uint8_t(outlines.size());
    profile.outlineKind = kind;
    profile.offRound = std::sqrt(squares / float(outlines.size() * kOutlineDirections));
}

SpriteProfile fitSpriteProfile(const uint32_t* texels, uint32_t width, uint32_t height, float originU, float originV)
{
    SpriteProfile p;
    if (width == 0 || height == 0)
        return p;
    p.texels = width * height;
    if (uint64_t(width) * height > kFitBudget) {
        p.texels = uint32_t(std::min<uint64_t>(uint64_t(width) * height, UINT32_MAX));
        p.reason = SpriteProfileReason::OverBudget;
        return p;
    }
    for (uint32_t i = 0; i < p.texels; ++i) {
        const uint32_t a = alphaOf(texels[i]);
        p.visible += a >= 1;
        p.semiTransparent += a >= 1 && a <= 254;
    }
    if (p.semiTransparent > 0) {
        p.reason = SpriteProfileReason::MixedTransparency;
        return p;
    }
    if (p.visible == 0)
        return p;
    p.colours = int32_t(std::unordered_set<uint32_t>(texels, texels + p.texels).size());

    float bestX = 0, bestY = 0;
    const SpriteCentre* best = nullptr;
    for (const SpriteCentre& candidate : kSpriteCentres) {
        const float x = float(width) * candidate.at[0], y = float(height) * candidate.at[1];
        ProfileRings rings{};
        float scale = 0;
        const float residual = scoreProfileCentre(texels, width, height, x, y, rings, scale);
        if (!best || residual < p.residual) {
            best = &candidate;
            p.rings = rings;
            p.radiusScale = scale;
            p.residual = residual;
            bestX = x;
            bestY = y;
        }
    }
    p.centreName = best->name;
    p.centreX = originU + bestX;
    p.centreY = originV + bestY;

    cutAtCircle(texels, width, height, bestX, bestY, p);
    measureRingShares(width, height, bestX, bestY, p);
    traceProfileOutlines(texels, width, height, bestX, bestY, best->at[0], best->at[1], p);

    for (int k = 0; k < kProfileRings; ++k) {
        const ProfileRing& ring = p.rings[size_t(k)];
        p.peak = std::max(p.peak, ringLuma(ring) * 255.0f);
        bool fresh = true;
        for (int e = 0; e < k && fresh; ++e) {
            const ProfileRing& earlier = p.rings[size_t(e)];
            fresh = std::fabs(ring.r - earlier.r) >= 1e-4f || std::fabs(ring.g - earlier.g) >= 1e-4f ||
                    std::fabs(ring.b - earlier.b) >= 1e-4f;
        }
        p.levels += fresh;
    }
    if (p.peak > 0 && p.residual <= 0.25f * p.peak) {
        p.accepted = true;
        p.reason = SpriteProfileReason::None;
    }
    return p;
}

} // namespace qv
