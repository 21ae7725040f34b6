// The sun's shadow cascades over three slices of the title's view, the far one kept from an
// earlier frame while nothing it depends on changes, and the ground patches that cast into each.
#include "world/ground/ground_angles.h"
#include "world/ground/shadow_cascade.h"

#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// The slices' view depths, world units.
constexpr float kSplits[4] = {1, 3600, 16000, 150000};
// Frames the far cascade may be kept, counting the one it was drawn in.
constexpr uint32_t kMostHeldFrames = 30;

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

} // namespace

bool ShadowCascade::overlapsBox(float x0, float x1, float y0, float y1, float z0, float z1) const
{
    bool allRight = true, allLeft = true, allAbove = true, allBelow = true, allBeyond = true;
    float deepest = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, corner & 4 ? z1 : z0};
        const float lx = dot(lightX, p) + lightX[3];
        const float ly = dot(lightY, p) + lightY[3];
        float depth = dot(depthRow, p) + depthRow[3];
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
    return !(depthPerHeight > 0) || deepest >= extensionDepth;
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
        std::memcpy(&constants.tCasc[4 * i], &cascade, 16 * sizeof(float));
        constants.tCascSplit[size_t(i)] = cascade.farDepth;
    }
    holdFarCascade(s);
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
    cascadeGenerations[0] = ++cascadePictures;
    cascadeGenerations[1] = ++cascadePictures;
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
        else if (squared > 40000)
            reason = 5;
        else if (turn < std::cos(kRadiansPerDegree))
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
}

} // namespace qv
