// The sun's shadow cascades over three slices of the title's view, the far one kept from an
// earlier frame while nothing it depends on changes, and the ground patches that cast into each.
#include "world/ground/ground_angles.h"
#include "world/ground/shadow_cascade.h"

#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// The slices' view depths, world units.
constexpr float kSplits[4] = {1, 3600, 16000, 150000};
// Frames the far cascade may be kept, counting the one it was drawn in.
constexpr uint32_t kMostHeldFrames = 30;
// How far the view may move (world units) and turn (its forward and up rows, degrees) while
// the far cascade is held.
constexpr float kHeldMove = 200;
constexpr float kHeldTurn = 1;
// Texels about a slice's outline a receiver may read past it: its lift off its surface
// (tShadow.w texels), its four taps half a texel about it each reading the texels about
// it, and the texel a caster's edge rasterises into.
constexpr float kReadTexels = 3;
// Texels a kept near cascade's slice may move inside what it was drawn for; its casters are
// chosen that much wider.
constexpr float kKeptTexels = 8;
// Of a texel, how near a box must come to a texel's centre to be taken to span it.
constexpr float kCentreMargin = 1.0f / 64;
// The trees the cascades draw: the three near buckets', to once, twice and four times the
// near trees' reach; the tallest of them the canopy's tree height times 1.1.
constexpr std::array<float, 3> kCastTreeReaches = {1, 2, 4};
constexpr float kTallestTreeShare = 1.1f;

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void normalise(float* v)
{
    const float length = std::sqrt(dot(v, v));
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

uint64_t mixKey(uint64_t key, uint64_t value)
{
    return (key ^ value) * 1099511628211ull;
}

// Whether `holds` (an axis's two components) is true of each axis a slice's outline is tested
// along: the light's own two, both ways, and each of the outline's edges' outward normals.
template <class Holds>
bool onEveryOutlineAxis(const ShadowCascade& cascade, const Holds& holds)
{
    if (!holds(1.0f, 0.0f) || !holds(-1.0f, 0.0f) || !holds(0.0f, 1.0f) || !holds(0.0f, -1.0f))
        return false;
    for (uint32_t i = 0; i < cascade.outlinePoints; ++i) {
        const float* a = cascade.outline[i];
        const float* b = cascade.outline[(i + 1) % cascade.outlinePoints];
        const float nx = b[1] - a[1], ny = a[0] - b[0];
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length > 0 && !holds(nx / length, ny / length))
            return false;
    }
    return true;
}

} // namespace

bool ShadowCascade::overlapsBox(float x0, float x1, float y0, float y1, float z0, float z1) const
{
    bool allRight = true, allLeft = true, allAbove = true, allBelow = true, allBeyond = true;
    float deepest = -1e30f, shallowest = 1e30f;
    float seen[8][2];
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, corner & 4 ? z1 : z0};
        const float lx = dot(lightX, p) + lightX[3];
        const float ly = dot(lightY, p) + lightY[3];
        float depth = dot(depthRow, p) + depthRow[3];
        seen[corner][0] = lx;
        seen[corner][1] = ly;
        shallowest = std::min(shallowest, depth);
        allRight = allRight && lx > 1;
        allLeft = allLeft && lx < -1;
        allAbove = allAbove && ly > 1;
        allBelow = allBelow && ly < -1;
        allBeyond = allBeyond && depth > 1;
        if (depthPerHeight > 0)
            depth += (-p[1] - cullHeight) * depthPerHeight;
        deepest = std::max(deepest, depth);
    }
    if (allRight || allLeft || allAbove || allBelow || allBeyond)
        return false;
    if (depthPerHeight > 0 && !(deepest >= extensionDepth))
        return false;
    if (outlinePoints < 3)
        return true;
    // A box wholly past the slice's deepest point shades nothing in it.
    if (shallowest > sliceDepth)
        return false;
    // The box's shadow falls along the sun, so from the sun it covers what the box covers:
    // it misses the slice when an axis parts the box's corners from the outline's.
    const auto parted = [&](float ax, float ay) {
        float boxLow = 1e30f, outlineHigh = -1e30f;
        for (const auto& p : seen)
            boxLow = std::min(boxLow, ax * p[0] + ay * p[1]);
        for (uint32_t i = 0; i < outlinePoints; ++i)
            outlineHigh = std::max(outlineHigh, ax * outline[i][0] + ay * outline[i][1]);
        return boxLow > outlineHigh + outlineReach;
    };
    return onEveryOutlineAxis(*this, [&](float ax, float ay) { return !parted(ax, ay); });
}

bool ShadowCascade::boxSpansTexelCentre(float x0, float x1, float y0, float y1, float z0, float z1) const
{
    // Light x and y run -1 .. 1 over the map; half its side in texels is the radius the rows
    // divide by over a texel's world size. A box is taken to span a centre it misses by less
    // than kCentreMargin of a texel, which covers the rasteriser's snap of the corners and
    // the rounding of the rows.
    const float across = std::sqrt(dot(lightX, lightX));
    if (!(texel > 0) || !(across > 0))
        return true;
    const float halfSide = 1 / (texel * across);
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, corner & 4 ? z1 : z0};
        const float seen[2] = {(dot(lightX, p) + lightX[3] + 1) * halfSide,
                               (dot(lightY, p) + lightY[3] + 1) * halfSide};
        for (int a = 0; a < 2; ++a) {
            low[a] = std::min(low[a], seen[a]);
            high[a] = std::max(high[a], seen[a]);
        }
    }
    // Centres lie at k + 0.5 texels along either axis (a flipped axis keeps them there).
    for (int a = 0; a < 2; ++a)
        if (std::floor(high[a] - 0.5f + kCentreMargin) < std::ceil(low[a] - 0.5f - kCentreMargin))
            return false;
    return true;
}

void ShadowCascade::outlineSlice(const float (&corners)[8][3], float reach, float depthReach)
{
    std::array<std::array<float, 2>, 8> points;
    sliceDepth = -1e30f;
    for (size_t n = 0; n < 8; ++n) {
        points[n] = {dot(lightX, corners[n]) + lightX[3], dot(lightY, corners[n]) + lightY[3]};
        sliceDepth = std::max(sliceDepth, dot(depthRow, corners[n]) + depthRow[3]);
    }
    sliceDepth += depthReach;
    outlineReach = reach;
    // The convex hull by the monotone chain: sorted by x then y, the lower side, then the upper.
    std::sort(points.begin(), points.end());
    const auto turnsLeft = [](const std::array<float, 2>& o, const std::array<float, 2>& a,
                              const std::array<float, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]) > 0;
    };
    std::array<std::array<float, 2>, 16> hull;
    size_t count = 0;
    for (size_t n = 0; n < 8; ++n) {
        while (count >= 2 && !turnsLeft(hull[count - 2], hull[count - 1], points[n]))
            --count;
        hull[count++] = points[n];
    }
    for (size_t n = 7, lower = count + 1; n-- > 0;) {
        while (count >= lower && !turnsLeft(hull[count - 2], hull[count - 1], points[n]))
            --count;
        hull[count++] = points[n];
    }
    // The last point is the first again.
    outlinePoints = uint32_t(std::min<size_t>(count - 1, 8));
    for (uint32_t i = 0; i < outlinePoints; ++i) {
        outline[i][0] = hull[i][0];
        outline[i][1] = hull[i][1];
    }
}

void TerrainStage::fitCascades(const float sunDirection[3])
{
    for (ShadowCascade& cascade : cascades)
        cascade = ShadowCascade();
    if (constants.tSun[3] < 0.5f) {
        cascadesOn = false;
        return;
    }
    cascadesOn = true;
    float s[3] = {sunDirection[0], sunDirection[1], sunDirection[2]};
    const float floor = constants.tLight[1];
    if (floor > std::asin(std::clamp(-s[1], -1.0f, 1.0f)) * kDegreesPerRadian) {
        const float azimuth = std::atan2(s[0], s[2]);
        s[0] = std::sin(azimuth) * std::cos(floor * kRadiansPerDegree);
        s[1] = -std::sin(floor * kRadiansPerDegree);
        s[2] = std::cos(azimuth) * std::cos(floor * kRadiansPerDegree);
    }
    float right[3] = {-s[2], 0, s[0]};
    if (std::sqrt(dot(right, right)) < 1e-4f)
        right[0] = 1, right[1] = 0, right[2] = 0;
    normalise(right);
    const float up[3] = {s[1] * right[2] - s[2] * right[1], s[2] * right[0] - s[0] * right[2],
                         s[0] * right[1] - s[1] * right[0]};

    const float* r0 = camera.rotation;
    const float* c = camera.position;
    const float hh = h;
    const float fx[2] = {(float(x0) - centreX) / hh, (float(x1) + 1 - centreX) / hh};
    const float fy[2] = {(float(y0) - centreY) / hh, (float(y1) + 1 - centreY) / hh};
    float lowest = cityShadowTop;
    if (ground && ground->built)
        lowest = std::min(lowest, std::min(ground->altitudeMin, ground->seaLevel));
    const float planet = std::max(constants.tMisc[0], 1.0f);
    // Each cascade's map side in texels: a texel's world size snaps the fit.
    const RendererOptions defaults;
    const float mapSide = float(std::max((options ? *options : defaults).groundCascadeSide, 1u));
    const bool keepsNear = options && options->nearCascadesKept;
    float sliceCorners[3][8][3];

    for (int i = 0; i < 3; ++i) {
        ShadowCascade& cascade = cascades[size_t(i)];
        float corners[8][3];
        float m[3] = {};
        for (int n = 0; n < 8; ++n) {
            const float d = kSplits[i + (n >> 2)];
            const float ax = fx[n & 1] * d, ay = fy[(n >> 1) & 1] * d;
            for (int k = 0; k < 3; ++k) {
                corners[n][k] = c[k] + ax * r0[k] + ay * r0[3 + k] + d * r0[6 + k];
                m[k] += corners[n][k] * 0.125f;
            }
        }
        float radius = 0;
        for (const auto& corner : corners) {
            const float d[3] = {corner[0] - m[0], corner[1] - m[1], corner[2] - m[2]};
            radius = std::max(radius, std::sqrt(dot(d, d)));
        }
        // A kept near cascade's map reaches the kept texels past its slice's sphere, so that
        // the slice may move that far and stay in the map.
        if (i < 2 && keepsNear)
            radius *= mapSide / std::max(mapSide - 2 * kKeptTexels, 1.0f);
        const float t = 2 * radius / mapSide;
        const float sx = std::floor(dot(right, m) / t) * t, sy = std::floor(dot(up, m) / t) * t;
        const float centreDepth = -dot(s, m);
        const float extension = std::max(60000.0f, 2 * radius);
        const float nearPlane = centreDepth - radius - extension;
        const float k = 1 / (centreDepth + radius - nearPlane);
        for (int a = 0; a < 3; ++a) {
            cascade.lightX[a] = right[a] / radius;
            cascade.lightY[a] = up[a] / radius;
            cascade.depthRow[a] = -s[a] * k;
        }
        cascade.lightX[3] = -sx / radius;
        cascade.lightY[3] = -sy / radius;
        cascade.depthRow[3] = -nearPlane * k;
        cascade.fixedRow[3] = 1;
        cascade.farDepth = kSplits[i + 1];
        cascade.texel = t;
        cascade.extensionDepth = k * extension;
        cascade.depthPerHeight = -s[1] > 0.01f ? k / -s[1] : 0.0f;
        const float toCentre[3] = {c[0] - m[0], c[1] - m[1], c[2] - m[2]};
        const float reach = std::sqrt(dot(toCentre, toCentre)) + radius;
        cascade.cullHeight = lowest - 200 - constants.tDetail[0] * 1.1375f - reach * reach / (2 * planet);
        cascade.enabled = 1;
        // The held far cascade serves views up to the hold's move and turn from this one.
        float drift = 0;
        if (i == 2) {
            float farthest = 0;
            for (const auto& corner : corners) {
                const float d[3] = {corner[0] - c[0], corner[1] - c[1], corner[2] - c[2]};
                farthest = std::max(farthest, std::sqrt(dot(d, d)));
            }
            drift = kHeldMove + farthest * 2 * std::sin(kHeldTurn * kRadiansPerDegree);
        }
        if (i < 2 && keepsNear)
            drift = kKeptTexels * t;
        const float margin = (constants.tShadow[3] + kReadTexels) * t + drift;
        cascade.outlineSlice(corners, margin / radius, margin * k);
        std::memcpy(sliceCorners[size_t(i)], corners, sizeof corners);
        std::memcpy(&constants.tCasc[4 * i], &cascade, 16 * sizeof(float));
        constants.tCascSplit[size_t(i)] = cascade.farDepth;
    }
    holdFarCascade(s);
    if (keepsNear)
        for (size_t i = 0; i < 2; ++i)
            keepNearCascade(i, s, sliceCorners[i]);
    for (size_t i = 0; i < 3; ++i)
        constants.tShadow[i] = cascades[i].texel;
}

uint64_t TerrainStage::farCascadeKey() const
{
    uint64_t key = 1469598103934665603ull;
    if (options) {
        key = mixKey(key, options->terrainBuildings ? 1 : 0);
        key = mixKey(key, std::bit_cast<uint32_t>(options->terrainFoliage));
        key = mixKey(key, std::bit_cast<uint32_t>(options->terrainDetail));
        key = mixKey(key, std::bit_cast<uint32_t>(options->treeReach));
        key = mixKey(key, std::bit_cast<uint32_t>(options->treeDetail));
        key = mixKey(key, uint32_t(options->treeTopLevel));
        key = mixKey(key, options->canopyCapture ? 1 : 0);
        key = mixKey(key, std::bit_cast<uint32_t>(options->terrainRange));
    }
    key = mixKey(key, h);
    key = mixKey(key, std::bit_cast<uint32_t>(centreX));
    key = mixKey(key, std::bit_cast<uint32_t>(centreY));
    for (const int32_t edge : {x0, y0, x1, y1})
        key = mixKey(key, uint32_t(edge));
    return key;
}

void TerrainStage::holdFarCascade(const float sun[3])
{
    ++cascadeFrames;
    ShadowCascade& far = cascades[2];
    HeldCascade& held = heldFar;
    if (!far.enabled) {
        held.held = false;
        return;
    }
    const uint64_t key = farCascadeKey();
    const bool city = cityDrawable();
    float s[3] = {sun[0], sun[1], sun[2]};
    normalise(s);
    float forward[3] = {camera.rotation[6], camera.rotation[7], camera.rotation[8]};
    normalise(forward);
    float up[3] = {camera.rotation[3], camera.rotation[4], camera.rotation[5]};
    normalise(up);

    int reason = -1;
    if (held.held) {
        const float moved[3] = {camera.position[0] - held.position[0], camera.position[1] - held.position[1],
                                camera.position[2] - held.position[2]};
        const float squared = dot(moved, moved);
        const float turn = dot(forward, held.forward);
        lastHeldAngle = std::acos(std::clamp(turn, -1.0f, 1.0f)) * kDegreesPerRadian;
        lastHeldDistance = std::sqrt(squared);
        if (held.groundGeneration != groundGeneration)
            reason = 1;
        else if (held.city != city)
            reason = 2;
        else if (held.age + 1 >= kMostHeldFrames)
            reason = 3;
        else if (!(dot(s, held.sun) > 0.999999f))
            reason = 4;
        else if (squared > kHeldMove * kHeldMove)
            reason = 5;
        else if (turn < std::cos(kHeldTurn * kRadiansPerDegree) ||
                 dot(up, held.up) < std::cos(kHeldTurn * kRadiansPerDegree))
            reason = 6;
        else if (key != held.key)
            reason = 7;
    } else {
        reason = 0;
    }

    if (reason < 0) {
        far = held.cascade;
        std::memcpy(&constants.tCasc[8], held.rows, sizeof held.rows);
        ++held.age;
        ++heldCascadeFrames;
        return;
    }
    ++redrawReasons[size_t(reason)];
    held.cascade = far;
    std::memcpy(held.rows, &constants.tCasc[8], sizeof held.rows);
    held.groundGeneration = groundGeneration;
    held.city = city;
    held.age = 0;
    held.key = key;
    std::copy(camera.position, camera.position + 3, held.position);
    std::copy(forward, forward + 3, held.forward);
    std::copy(up, up + 3, held.up);
    std::copy(s, s + 3, held.sun);
    held.held = true;
    cascadeGenerations[2] = ++cascadePictures;
}

void TerrainStage::selectCasters()
{
    casterBits.assign(patches.size(), 0);
    casterCounts = {};
    const float planet = std::max(constants.tMisc[0], 1.0f);
    const float cx = camera.position[0], cz = camera.position[2];
    for (size_t n = 0; n < patches.size(); ++n) {
        const GroundPatch& p = patches[n];
        const float d = std::max({p.x0 - cx, cx - (p.x0 + p.size), p.z0 - cz, cz - (p.z0 + p.size), 0.0f});
        const float drop = (d + p.size * 1.4142f) * (d + p.size * 1.4142f) / (2 * planet);
        for (size_t i = 0; i < 3; ++i)
            if (cascades[i].enabled &&
                cascades[i].overlapsBox(p.x0, p.x0 + p.size, -p.high, drop - p.low, p.z0, p.z0 + p.size)) {
                casterBits[n] |= uint8_t(1u << i);
                ++casterCounts[i];
            }
    }
    // The trees of the cascades' buckets stand on the ground within their bucket's reach of the
    // eye (the near trees' reach, twice and four times it), none taller than the tallest tree
    // nor wider about its foot.
    treesCast = {};
    const float tallest = constants.tFoliage[3] * kTallestTreeShare;
    for (size_t b = 0; b < kCastTreeReaches.size(); ++b) {
        if (!ground || constants.tFoliage3[1] <= 0)
            break;
        const float reach = constants.tFoliage3[1] * kCastTreeReaches[b] + tallest;
        const float drop = reach * reach * 2 / (2 * planet);
        const float top = -(ground->altitudeMax + tallest), foot = drop - ground->altitudeMin;
        for (size_t i = 0; i < 3; ++i)
            if (cascades[i].enabled &&
                cascades[i].overlapsBox(cx - reach, cx + reach, top, foot, cz - reach, cz + reach))
                treesCast[i] |= uint8_t(1u << b);
    }
}

void TerrainStage::keyNearCascades()
{
    // Kept by their slices, the near cascades were given their pictures with their fit.
    if (options && options->nearCascadesKept)
        return;
    for (size_t i = 0; i < nearCascadeKeys.size(); ++i) {
        const ShadowCascade& cascade = cascades[i];
        uint64_t key = 0;
        if (cascade.enabled) {
            // The settings and the view's edges, the ground and the city, the cascade's rows
            // (its fit and the sun), the view itself (the trees cast from the view's own cull
            // on the device), and every caster the cascade draws.
            key = mixKey(mixKey(mixKey(farCascadeKey(), groundGeneration), cityDrawable() ? 1 : 0), structuresStood);
            const auto mixWords = [&key](const void* record, size_t bytes) {
                for (size_t at = 0; at + 4 <= bytes; at += 4) {
                    uint32_t word = 0;
                    std::memcpy(&word, static_cast<const uint8_t*>(record) + at, 4);
                    key = mixKey(key, word);
                }
            };
            const auto mixFloats = [&mixWords](const float* values, size_t count) {
                mixWords(values, count * sizeof(float));
            };
            for (const float* row : {cascade.lightX, cascade.lightY, cascade.depthRow, cascade.fixedRow})
                mixFloats(row, 4);
            mixFloats(camera.position, 3);
            mixFloats(camera.rotation, 9);
            for (size_t n = 0; n < patches.size() && n < casterBits.size(); ++n) {
                if ((casterBits[n] >> i & 1) == 0)
                    continue;
                const GroundPatch& p = patches[n];
                key = mixKey(key, n);
                mixFloats(&p.x0, 1);
                mixFloats(&p.z0, 1);
                mixFloats(&p.size, 1);
                key = mixKey(key, p.quads);
            }
            const CityDrawGroup& group = cityGroups[kCityCascade0 + i];
            key = mixKey(mixKey(key, group.records), group.instances);
            for (uint32_t n = group.first; n < group.first + group.records && n < cityDraws.size(); ++n)
                mixWords(&cityDraws[n], sizeof(CityCellDraw));
            for (const IndexRange& range : structureRanges[kStructuresCascade0 + i])
                key = mixKey(mixKey(key, range[0]), range[1]);
            key = mixKey(key, buildingCellsInView.size());
            for (const uint32_t cell : buildingCellsInView)
                key = mixKey(key, cell);
        }
        // A kept cascade is drawn again after as many frames as the far one may be held, so
        // that whatever the device took up since (the trees' pictures, the city's meshes) shows.
        NearCascade& near = nearCascadeKeys[i];
        if (key == 0 || key != near.key || near.age + 1 >= kMostHeldFrames) {
            near.key = key;
            near.age = 0;
            cascadeGenerations[i] = ++cascadePictures;
        } else {
            ++near.age;
            ++keptNearCascades;
        }
    }
}

bool ShadowCascade::holdsSlice(const float (&corners)[8][3], float within) const
{
    if (outlinePoints < 3)
        return false;
    const float k = std::sqrt(dot(depthRow, depthRow));
    // The slice's deepest point as drawn, without the reach its receivers read past it.
    const float deepest = sliceDepth - (outlineReach - within) * k / std::max(std::sqrt(dot(lightX, lightX)), 1e-30f);
    float points[8][2];
    for (int n = 0; n < 8; ++n) {
        points[n][0] = dot(lightX, corners[n]) + lightX[3];
        points[n][1] = dot(lightY, corners[n]) + lightY[3];
        const float depth = dot(depthRow, corners[n]) + depthRow[3];
        if (std::fabs(points[n][0]) > 1 || std::fabs(points[n][1]) > 1 || depth < 0 || depth > deepest)
            return false;
    }
    // Every corner inside the outline's half-planes, each moved out by `within`, along the
    // axes the casters were tested on.
    const auto inside = [&](float ax, float ay) {
        float high = -1e30f;
        for (uint32_t i = 0; i < outlinePoints; ++i)
            high = std::max(high, ax * outline[i][0] + ay * outline[i][1]);
        for (const auto& p : points)
            if (ax * p[0] + ay * p[1] > high + within)
                return false;
        return true;
    };
    return onEveryOutlineAxis(*this, inside);
}

void TerrainStage::keepNearCascade(size_t i, const float sun[3], const float (&corners)[8][3])
{
    ShadowCascade& cascade = cascades[i];
    HeldCascade& held = heldNear[i];
    if (!cascade.enabled) {
        held.held = false;
        cascadeGenerations[i] = ++cascadePictures;
        return;
    }
    float s[3] = {sun[0], sun[1], sun[2]};
    normalise(s);
    const uint64_t key = farCascadeKey();
    // The slice may have moved the kept texels inside what the cascade was drawn for: its
    // casters were chosen that much wider, and a kept map's texels fall where a new fit,
    // snapped to them, would lay the same ground's.
    const float within = kKeptTexels * 2 / float(std::max(options->groundCascadeSide, 1u));
    if (held.held && held.groundGeneration == groundGeneration && held.city == cityDrawable() &&
        held.age + 1 < kMostHeldFrames && dot(s, held.sun) > 0.999999f && held.key == key &&
        std::fabs(held.cascade.texel - cascade.texel) <= cascade.texel * 1e-4f &&
        held.cascade.holdsSlice(corners, within)) {
        cascade = held.cascade;
        std::memcpy(&constants.tCasc[4 * i], held.rows, sizeof held.rows);
        ++held.age;
        ++keptNearCascades;
        return;
    }
    held.cascade = cascade;
    std::memcpy(held.rows, &constants.tCasc[4 * i], sizeof held.rows);
    held.groundGeneration = groundGeneration;
    held.city = cityDrawable();
    held.age = 0;
    held.key = key;
    std::copy(s, s + 3, held.sun);
    held.held = true;
    cascadeGenerations[i] = ++cascadePictures;
}

} // namespace qv
