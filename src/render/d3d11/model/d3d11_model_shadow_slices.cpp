#include "render/d3d11/model/d3d11_model_shadow_slices.h"

#include "world/bodies/rest_vectors.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using Vec = Vector3;
using rest::cross;
using rest::dot;

Vec normalised(const Vec& v)
{
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? Vec{v[0] / length, v[1] / length, v[2] / length} : v;
}

// The model it shares with, or -1 when it names none, itself or a model past the list.
int32_t sharedOwner(std::span<const ShadowCaster> models, size_t index)
{
    const int32_t other = models[index].sharesWith;
    if (other < 0 || size_t(other) == index || size_t(other) >= std::min(models.size(), kModelSlots))
        return -1;
    return other;
}

} // namespace

int32_t assignShadowSlices(std::span<const ShadowCaster> models, ShadowSliceIndices& slices)
{
    slices.fill(-1);
    const size_t count = std::min(models.size(), kModelSlots);
    int32_t taken = 0;
    for (size_t i = 0; i < count && taken < kShadowSlices; ++i)
        if (sharedOwner(models, i) < 0 && models[i].drawable)
            slices[i] = taken++;
    for (size_t i = 0; i < count; ++i)
        if (const int32_t owner = sharedOwner(models, i); owner >= 0)
            slices[i] = slices[size_t(owner)];
    return taken;
}

void shadowAxes(const Vec& light, Vec& right, Vec& up)
{
    const Vec a = std::abs(light[1]) > 0.99 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    right = normalised(cross(a, light));
    up = cross(light, right);
}

ShadowSlice selfShadowProjection(std::span<const ShadowCaster> models, size_t owner, const ShadowSliceIndices& slices,
                                 const Vec& eye, const Vec& right, const Vec& up, const Vec& light)
{
    const ShadowCaster& first = models[owner];
    Vec centre = first.centre;
    double rho = first.hasBounds ? first.radius : 1.0;
    const size_t count = std::min(models.size(), kModelSlots);
    for (size_t j = 0; j < count; ++j) {
        if (j == owner || slices[j] < 0 || slices[j] != slices[owner] || !models[j].drawable)
            continue;
        const double r = models[j].hasBounds ? models[j].radius : 0.0;
        const Vec difference = {models[j].centre[0] - centre[0], models[j].centre[1] - centre[1],
                                models[j].centre[2] - centre[2]};
        const double o = std::sqrt(dot(difference, difference));
        if (rho >= o + r)
            continue;
        const double grown = (o + rho + r) / 2.0;
        if (o > 1e-9)
            for (int k = 0; k < 3; ++k)
                centre[k] += difference[k] * (grown - rho) / o;
        rho = grown;
    }
    rho = std::max(1.02 * rho, 0.001);
    const Vec p = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    ShadowSlice slice;
    auto setRow = [&](int row, const Vec& axis, double scale, double offset) {
        for (int k = 0; k < 3; ++k)
            slice.projection[row * 4 + k] = float(axis[k] * scale);
        slice.projection[row * 4 + 3] = float(offset);
    };
    setRow(0, right, 1.0 / rho, -dot(right, p) / rho);
    setRow(1, up, 1.0 / rho, -dot(up, p) / rho);
    setRow(2, light, 1.0 / (2.0 * rho), 0.5 - dot(light, p) / (2.0 * rho));
    slice.projection[15] = 1.0f;
    slice.texelWidth = float(2.0 * rho / kShadowMapSide);
    return slice;
}

} // namespace qv
