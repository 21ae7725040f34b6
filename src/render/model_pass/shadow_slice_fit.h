#pragma once
// A self-shadow slice's light transform, fitted from the sun around the sphere of a root
// model and the models that share its slice; both backends draw their slices through it.

#include <array>
#include <cstdint>
#include <span>

namespace qv {

// The side of every slice in texels, unless the device's defaults take a smaller one.
inline constexpr uint32_t kShadowMapSide = 4096;

// One slice's light transform (rows; a world point relative to the frame's origin on the
// right gives the map's x and y in -1..1 and its depth in 0..1) and the world size of one of
// its texels.
struct ShadowSlice {
    std::array<float, 16> rows{};
    float texel = 0;
};

// A placed model as its slice takes it: its bounding sphere, and whether it has an asset (a
// model without one adds nothing to its slice's sphere).
struct ShadowSphere {
    std::array<double, 3> centre{};
    double radius = 0;
    bool hasAsset = true;
};

// The light's axes: along the light (the negated sun direction) and the two across it.
struct ShadowBasis {
    std::array<double, 3> right{}, up{}, along{};
};

// The basis for a sun direction that points toward the sun: across from (0, 1, 0), or from
// (1, 0, 0) when the light runs within a few degrees of it.
ShadowBasis shadowBasis(const std::array<double, 3>& towardSun);

// The slice of the root model: its sphere grown over every other model with an asset whose
// slice number is the root's, widened by 2%, from the frame's origin, on a map of `side`
// texels a side.
ShadowSlice fitShadowSlice(std::span<const ShadowSphere> models, size_t root, std::span<const int32_t> slices,
                           const std::array<double, 3>& origin, const ShadowBasis& basis, uint32_t side);

} // namespace qv
