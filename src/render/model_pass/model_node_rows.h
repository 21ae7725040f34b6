#pragma once

// A placed model's nodes as both backends' model programs read them: one transform a node
// (three rows of four, row by row), and its seven rows from the eye.

#include "render/shaders/float4.h"

#include <array>

namespace qv {

struct PlacedModelView;

using NodeTransform = std::array<double, 12>;

// The model's place as one transform: its basis (columns) times its scale, then its
// position.
NodeTransform placeTransform(const PlacedModelView& view);

// A node's seven rows: its transform to eye-relative world space, its normal transform (the
// inverse transpose, so that a scaled node keeps its normals), and its parameters.
std::array<Float4, 7> nodeRowsFrom(const NodeTransform& t, const std::array<double, 3>& eye);

} // namespace qv
