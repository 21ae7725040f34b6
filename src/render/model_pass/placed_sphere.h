#pragma once
// A placed model's bounding sphere in the world, as its self-shadow slice is fitted around
// it: its parts' boxes carried by their nodes into the model's space, and the box holding
// them carried by the model's place.

#include "render/model_pass/model_node_rows.h"

#include <array>
#include <span>

namespace qv {

struct PlacedModelView;

// Sets the view's sphere from its asset at its place; nodes are its nodes' transforms in the
// world (none: every part at the model's place). A part that hangs on no node is carried by
// the first. An asset without parts reaches everywhere rather than nowhere: its box is the
// empty one, so its radius is vast. No asset: radius 0 at its place.
void boundingSphere(PlacedModelView& view, std::span<const NodeTransform> nodes);

} // namespace qv
