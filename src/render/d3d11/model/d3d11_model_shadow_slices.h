#pragma once
// Which placed models own a self-shadow slice and which share another's, and each slice's
// projection along the sun: a 4096-texel map fitted to the sphere round its models.

#include <array>
#include <cstdint>
#include <span>

namespace qv {

constexpr size_t kModelSlots = 127;
constexpr int32_t kShadowSlices = 4;
constexpr uint32_t kShadowMapSide = 4096;

// What the slices read of one placed model.
struct ShadowCaster {
    bool drawable = false;          // it has an asset and a GPU copy
    int32_t sharesWith = -1;        // the model whose slice it shares; -1 its own
    bool hasBounds = false;         // its asset gives a bounding sphere
    std::array<double, 3> centre{}; // world units
    double radius = 0.0;
};

// One slice's projection (four rows of four) and the world width of one of its texels.
struct ShadowSlice {
    std::array<float, 16> projection{};
    float texelWidth = 0.0f;
};

using ShadowSliceIndices = std::array<int32_t, kModelSlots>;

// Gives the first four owners among the first 127 models a slice each, then each sharer
// its owner's slice; -1 for the rest. Returns the number of slices taken.
int32_t assignShadowSlices(std::span<const ShadowCaster> models, ShadowSliceIndices& slices);

// The light's right and up axes for the direction the light travels.
void shadowAxes(const std::array<double, 3>& light, std::array<double, 3>& right, std::array<double, 3>& up);

// The slice of `owner`: its sphere grown over every other drawable model of its slice.
ShadowSlice selfShadowProjection(std::span<const ShadowCaster> models, size_t owner, const ShadowSliceIndices& slices,
                                 const std::array<double, 3>& eye, const std::array<double, 3>& right,
                                 const std::array<double, 3>& up, const std::array<double, 3>& light);

} // namespace qv
