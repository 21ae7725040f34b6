#include "render/d3d12/rays/d3d12_path_numbers.h"

#include "base/lowbias32.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

constexpr float kPtLobeMin = 0.05f;
constexpr float kPtLobeFloor = 0.000001f;
constexpr float kTwoTo24 = 16777216.0f;
constexpr float kPi = 3.14159265358979f;

float saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The angle of the cone a sample of this pdf stands for.
float coneAngle(float pdf)
{
    return pdf > 0.0f ? 2.0f * std::acos(std::max(-1.0f, 1.0f - 1.0f / (2.0f * kPi * pdf))) : 0.0f;
}

float signNotZero(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}

} // namespace

uint32_t giHash(uint32_t x)
{
    return lowbias32(x);
}

std::array<float, 2> giNoise(uint32_t x, uint32_t y, uint32_t frame, uint32_t dimension)
{
    const uint32_t h = giHash(x * 1973u + y * 9277u + frame * 26699u + dimension * 0x9E3779B9u);
    return {float(h >> 8) / kTwoTo24, float(giHash(h ^ 0x68E31DA4u) >> 8) / kTwoTo24};
}

float ptLobeDither(uint32_t x, uint32_t y, uint32_t frame)
{
    static constexpr float kOrder[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const float v = (kOrder[y & 3][x & 3] + 0.5f) / 16.0f + giNoise(0, 0, frame, 90)[0];
    return v - std::floor(v);
}

uint32_t ptOctEncode(const std::array<float, 3>& n, uint32_t bits)
{
    const float sum = std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]);
    float ex = n[0] / sum, ey = n[1] / sum;
    if (n[2] / sum < 0.0f) {
        const float fx = (1.0f - std::fabs(ey)) * signNotZero(ex);
        const float fy = (1.0f - std::fabs(ex)) * signNotZero(ey);
        ex = fx;
        ey = fy;
    }
    const float top = float((1u << bits) - 1u);
    const uint32_t u = uint32_t(std::lround(saturate(ex * 0.5f + 0.5f) * top));
    const uint32_t v = uint32_t(std::lround(saturate(ey * 0.5f + 0.5f) * top));
    return u | (v << bits);
}

std::array<float, 3> ptOctDecode(uint32_t packed, uint32_t bits)
{
    const uint32_t mask = (1u << bits) - 1u;
    const float top = float(mask);
    std::array<float, 3> n = {float(packed & mask) / top * 2.0f - 1.0f,
                              float((packed >> bits) & mask) / top * 2.0f - 1.0f, 0.0f};
    n[2] = 1.0f - std::fabs(n[0]) - std::fabs(n[1]);
    const float t = saturate(-n[2]);
    n[0] += n[0] >= 0.0f ? -t : t;
    n[1] += n[1] >= 0.0f ? -t : t;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n)
        c /= length;
    return n;
}

uint32_t ptPackEmission(const std::array<float, 3>& colour)
{
    std::array<float, 3> c{};
    for (size_t i = 0; i < 3; ++i)
        c[i] = std::clamp(colour[i], 0.0f, 65408.0f);
    const float m = std::max({c[0], c[1], c[2]});
    int32_t e = std::max(-16, int32_t(std::floor(std::log2(std::max(m, 1e-30f))))) + 16;
    float step = std::exp2(float(e - 24));
    if (std::floor(m / step + 0.5f) >= 512.0f) {
        step *= 2.0f;
        ++e;
    }
    uint32_t packed = uint32_t(e) << 27;
    for (size_t i = 0; i < 3; ++i)
        packed |= uint32_t(std::min(std::floor(c[i] / step + 0.5f), 511.0f)) << (9 * i);
    return packed;
}

std::array<float, 3> ptUnpackEmission(uint32_t packed)
{
    const float scale = std::exp2(float(int32_t(packed >> 27) - 24));
    return {float(packed & 511u) * scale, float((packed >> 9) & 511u) * scale, float((packed >> 18) & 511u) * scale};
}

PathSubPixel ptSubPixel(uint32_t groupX, uint32_t groupY, uint32_t thread, uint32_t frame)
{
    const uint32_t block = thread < 96 ? thread / 3 : thread - 96;
    const uint32_t slot = thread < 96 ? thread % 3 : 3;
    const uint32_t bx = 8 * groupX + block % 8;
    const uint32_t by = 4 * groupY + block / 8;
    uint32_t h = giHash((bx * 0x8DA6B343u) ^ (by * 0xD8163841u) ^ ((frame >> 2) * 0xCB1AB31Fu) ^ 0x5B0B5u);
    std::array<uint32_t, 4> order = {0, 1, 2, 3};
    for (uint32_t i = 3; i >= 1; --i) {
        const uint32_t j = h % (i + 1);
        h /= i + 1;
        std::swap(order[i], order[j]);
    }
    const uint32_t left = order[frame & 3];
    const uint32_t k = slot == 3 ? left : (slot < left ? slot : slot + 1);
    return {2 * bx + (k & 1), 2 * by + (k >> 1), slot != 3};
}

std::array<float, 3> ptLobeShares(const std::array<float, 3>& weights)
{
    const float sum = weights[0] + weights[1] + weights[2];
    if (!(sum > 0.0f))
        return {};
    std::array<float, 3> shares{};
    float raised = 0.0f;
    for (size_t i = 0; i < 3; ++i) {
        shares[i] = weights[i] / sum;
        if (shares[i] >= kPtLobeFloor)
            shares[i] = std::max(shares[i], kPtLobeMin);
        raised += shares[i];
    }
    for (float& s : shares)
        s /= raised;
    return shares;
}

std::array<float, 3> ptFirstLobes(const std::array<float, 3>& shares, bool mirrorSpecular, bool mirrorCoat)
{
    float pd = shares[0], ps = shares[1], pc = shares[2];
    const float b = (mirrorSpecular ? ps : 0.0f) + (mirrorCoat ? pc : 0.0f);
    if (b > 0.0f) {
        const float rs = mirrorSpecular ? 0.0f : ps;
        const float rc = mirrorCoat ? 0.0f : pc;
        const float sp = rs + rc;
        const float rest = pd + sp;
        float pdNew = rest > 0.0f ? pd / rest : 0.0f;
        float k = rest > 0.0f ? 1.0f / rest : 0.0f;
        if (pd > 0.0f && sp > 0.0f) {
            pdNew = std::clamp(pdNew, 0.25f, 0.75f);
            k = (1.0f - pdNew) / sp;
        }
        return {pdNew, mirrorSpecular ? ps / b : ps * k, mirrorCoat ? pc / b : pc * k};
    }
    if (pd > 0.0f && ps + pc > 0.0f) {
        const float clamped = std::clamp(pd, 0.25f, 0.75f);
        const float scale = (1.0f - clamped) / (ps + pc);
        return {clamped, ps * scale, pc * scale};
    }
    return shares;
}

PathLampPick lampStratum(uint32_t k, float rnd, uint32_t candidates, uint32_t lamps)
{
    const uint32_t m = std::max(1u, std::min(lamps, candidates));
    const float run = float(lamps) / float(m);
    return {std::min(uint32_t(std::floor((float(k) + rnd) * run)), lamps - 1), run};
}

PathLampPick emitterStratum(uint32_t e, float rnd, uint32_t candidates, uint32_t emitters)
{
    const uint32_t taken = std::min(emitters, candidates > 8 ? 16u : 2u);
    const uint32_t head = taken / 2;
    if (e < head)
        return {e, 1.0f};
    const float run = taken == head ? 1.0f : float(emitters - head) / float(taken - head);
    return {head + std::min(uint32_t(std::floor((float(e - head) + rnd) * run)), emitters - head - 1), run};
}

float ptFireflyStep(float factor, float pdf, float probability)
{
    const float theta = coneAngle(pdf);
    return std::max(0.00001f, factor * 32.0f / (32.0f + theta * theta) * std::sqrt(probability));
}

float ptConeGrowth(float pdf)
{
    return 0.3f * coneAngle(pdf);
}

namespace {

float dot3(const PathColour& a, const PathColour& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

PathColour cross3(const PathColour& a, const PathColour& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

PathColour unit(const PathColour& a)
{
    const float l = std::sqrt(dot3(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

} // namespace

PathColour lampPoint(const PathColour& centre, const PathColour& facing, const PathColour& halfU, float halfHeight,
                     float radius, float u, float v)
{
    PathColour p = centre;
    if (dot3(halfU, halfU) > 0.0f) {
        const PathColour V = unit(cross3(facing, unit(halfU)));
        for (size_t a = 0; a < 3; ++a)
            p[a] += (2 * u - 1) * halfU[a] + (2 * v - 1) * V[a] * halfHeight;
    } else if (dot3(facing, facing) > 0.0f && radius > 0.0f) {
        const PathColour up = std::fabs(facing[1]) >= 0.99f ? PathColour{1, 0, 0} : PathColour{0, 1, 0};
        const PathColour t = unit(cross3(up, facing));
        const PathColour b = cross3(facing, t);
        for (size_t a = 0; a < 3; ++a)
            p[a] += (t[a] * std::cos(2 * kPi * v) + b[a] * std::sin(2 * kPi * v)) * std::sqrt(u) * radius;
    }
    return p;
}

float lampFarE(const PathColour& lv, const PathColour& n, float metres, float reachFactor, const PathColour& facing,
               float radius)
{
    const float dd = dot3(lv, lv);
    const float NdotL = dot3(n, lv);
    if (NdotL <= 0.0f || dd <= 0.0f)
        return 0.0f;
    const float dm2 = dd * metres * metres;
    const float win = saturate(1.0f - (dd * reachFactor) * (dd * reachFactor));
    const float e = win * win * saturate(NdotL / std::sqrt(dd));
    if (dot3(facing, facing) > 0.0f)
        return e / (dm2 + radius * radius) * saturate(-dot3(facing, lv) / std::sqrt(dd));
    return e / std::max(dm2, 0.25f);
}

} // namespace qv
