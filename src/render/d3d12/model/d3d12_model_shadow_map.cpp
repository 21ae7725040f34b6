#include "render/d3d12/model/d3d12_model_shadow_map.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "world/bodies/rest_vectors.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

using ShadowVec = std::array<double, 3>;

ShadowVec shadowNormalized(const ShadowVec& v)
{
    const double length = std::sqrt(rest::dot(v, v));
    return length > 0 ? ShadowVec{v[0] / length, v[1] / length, v[2] / length} : v;
}

} // namespace

ShadowSlice fitShadowSlice(const ShadowSphere& root, std::span<const ShadowSphere> others,
                           const std::array<double, 3>& origin, const std::array<double, 3>& sunDirection)
{
    ShadowVec c = root.centre;
    double r = root.radius;
    for (const ShadowSphere& other : others) {
        const ShadowVec to = {other.centre[0] - c[0], other.centre[1] - c[1], other.centre[2] - c[2]};
        const double d = std::sqrt(rest::dot(to, to));
        if (r >= d + other.radius)
            continue;
        const double grown = (d + r + other.radius) / 2;
        if (d > 1e-9)
            for (size_t i = 0; i < 3; ++i)
                c[i] += to[i] * (grown - r) / d;
        r = grown;
    }
    r = std::max(0.001, 1.02 * r);
    const ShadowVec D = {-sunDirection[0], -sunDirection[1], -sunDirection[2]};
    const ShadowVec up = std::abs(D[1]) > 0.99 ? ShadowVec{1, 0, 0} : ShadowVec{0, 1, 0};
    const ShadowVec R = shadowNormalized(rest::cross(up, D));
    const ShadowVec U = rest::cross(D, R);
    const ShadowVec o = {c[0] - origin[0], c[1] - origin[1], c[2] - origin[2]};
    const double B = 2 * r;
    ShadowSlice slice;
    const auto row = [&](size_t at, const ShadowVec& axis, double scale, double offset) {
        for (size_t i = 0; i < 3; ++i)
            slice.rows[at * 4 + i] = float(axis[i] / scale);
        slice.rows[at * 4 + 3] = float(offset - rest::dot(axis, o) / scale);
    };
    row(0, R, r, 0);
    row(1, U, r, 0);
    row(2, D, B, 0.5);
    slice.rows[15] = 1;
    slice.texel = float(B / size_t(SelfShadowMap::size));
    return slice;
}

void SelfShadowMap::ensure(uint32_t wanted, uint64_t passFrame, const Maker& make)
{
    wanted = std::clamp<uint32_t>(wanted, 1, mostSlices);
    if (slices >= wanted || passFrame < nextAttempt)
        return;
    const auto fail = [&] {
        refusals++;
        nextAttempt = passFrame + retryFrames;
    };
    // A made map replaces the earlier one; a refused one leaves it.
    const auto tryMake = [&](uint32_t n) {
        D3D12Texture made;
        if (!make(n, made, refusal))
            return false;
        map.reset();
        map = std::move(made);
        slices = n;
        marks.madeAgain();
        return true;
    };
    if (!(fourRefused && wanted < mostSlices)) {
        if (tryMake(mostSlices))
            return;
        fourRefused = true;
        if (wanted == mostSlices) {
            fail();
            return;
        }
    }
    if (!tryMake(wanted))
        fail();
}

std::string SelfShadowMap::shortNote(uint32_t wanted) const
{
    if (slices >= wanted)
        return {};
    return "the device gave the self-shadow " + std::to_string(slices) + " of the " + std::to_string(wanted) +
           " slices asked for: the models past them go without";
}

SelfShadowMap::Maker shadowMapMaker(D3D12Gpu& gpu)
{
    return [&gpu](uint32_t slices, D3D12Texture& made, std::string& reason) {
        D3D12TextureDesc desc;
        desc.width = SelfShadowMap::size;
        desc.height = SelfShadowMap::size;
        desc.slices = slices;
        desc.format = DXGI_FORMAT_R32_TYPELESS;
        desc.depth = true;
        desc.depthViewFormat = DXGI_FORMAT_D32_FLOAT;
        desc.shaderView = true;
        desc.shaderViewFormat = DXGI_FORMAT_R32_FLOAT;
        desc.clearDepth = 1.0f;
        return gpu.createCommittedTexture(desc, made, &reason);
    };
}

} // namespace qv
