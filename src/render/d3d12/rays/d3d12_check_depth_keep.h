#pragma once
// The world's and the near forest's depth checks compare only the pixels their passes laid
// depth in: the scene's depth is copied as the passes begin and as they finish (the ground's
// step for the world, the near trees for the forest), in the work the check is recorded with.

#include "render/d3d12/rays/d3d12_rt_depth_check.h"

namespace qv {

// Copies `depth` into the check's copy from before its passes (`after` false) or after them,
// making the copy in the depth's shape first; `shaderFormat` is how the copy is read.
void keepCheckDepth(D3D12Gpu& gpu, D3D12Texture& depth, DXGI_FORMAT shaderFormat, RayDepthCheck& check, bool after);

// Both copies were taken in the work now recorded (the fence it will signal is `fence`).
bool checkDepthKept(const RayDepthCheck& check, uint64_t fence);

} // namespace qv
