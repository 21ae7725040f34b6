#pragma once
// A model frame of one of the stage's insets, made from the frame filled for the world's view.

#include "render/display/display_map.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class SceneResolve;
struct D3D12ModelFrame;
struct PlacedModelView;

// Turns a model frame filled for the world's view into the frame of the resolved stage's
// inset `index`, drawn inside rect (target pixels): its models (the inset's own list, filled
// into list and shown, else the frame's), its camera, exposure, rectangle and mirror, and
// none of the ray-traced occlusion, reflections and path tracing nor motion vectors. The
// frame may point into list after. False, the frame untouched, for an index past the insets
// or a list that is the frame's own.
[[nodiscard]] bool prepareInset(const SceneResolve& resolve, size_t index, const DisplayMap::TargetRect& rect,
                                D3D12ModelFrame& frame, std::vector<PlacedModelView>& list, std::vector<uint8_t>& shown,
                                std::string& reason);

} // namespace qv
