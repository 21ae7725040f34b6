#include "render/model_pass/shadow_slice_fit.h"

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

ShadowBasis shadowBasis(const ShadowVec& towardSun)
{
    ShadowBasis basis;
    basis.along = {-towardSun[0], -towardSun[1], -towardSun[2]};
    const ShadowVec start = std::abs(basis.along[1]) > 0.99 ? ShadowVec{1, 0, 0} : ShadowVec{0, 1, 0};
    basis.right = shadowNormalized(rest::cross(start, basis.along));
    basis.up = rest::cross(basis.along, basis.right);
    return basis;
}

ShadowSlice fitShadowSlice(std::span<const ShadowSphere> models, size_t root, std::span<const int32_t> slices,
                           const ShadowVec& origin, const ShadowBasis& basis, uint32_t side)
{
    ShadowVec c = models[root].centre;
    double r = models[root].radius;
    const size_t count = std::min(models.size(), slices.size());
    for (size_t j = 0; j < count; ++j) {
        const ShadowSphere& other = models[j];
        if (j == root || slices[j] != slices[root] || !other.hasAsset)
            continue;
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
    const ShadowVec o = {c[0] - origin[0], c[1] - origin[1], c[2] - origin[2]};
    const double B = 2 * r;
    ShadowSlice slice;
    const auto row = [&](size_t at, const ShadowVec& axis, double scale, double offset) {
        for (size_t i = 0; i < 3; ++i)
            slice.rows[at * 4 + i] = float(axis[i] / scale);
        slice.rows[at * 4 + 3] = float(offset - rest::dot(axis, o) / scale);
    };
    row(0, basis.right, r, 0);
    row(1, basis.up, r, 0);
    row(2, basis.along, B, 0.5);
    slice.rows[15] = 1;
    slice.texel = float(B / double(std::max<uint32_t>(side, 1)));
    return slice;
}

} // namespace qv
