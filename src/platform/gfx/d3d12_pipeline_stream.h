#pragma once
// A pipeline stream's subobjects read into the description of a graphics pipeline, which
// the executor draws with: what the stream leaves out takes the stream's defaults (no
// blending, every sample, solid back-culled triangles clipped in depth, a depth test of
// LESS that writes, one sample).

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/d3d12_pipeline_keep.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// A target's blend when none is given: none, every channel written.
inline constexpr D3D12_RENDER_TARGET_BLEND_DESC kOpaqueTargetBlend{FALSE,
                                                                   FALSE,
                                                                   D3D12_BLEND_ONE,
                                                                   D3D12_BLEND_ZERO,
                                                                   D3D12_BLEND_OP_ADD,
                                                                   D3D12_BLEND_ONE,
                                                                   D3D12_BLEND_ZERO,
                                                                   D3D12_BLEND_OP_ADD,
                                                                   D3D12_LOGIC_OP_NOOP,
                                                                   D3D12_COLOR_WRITE_ENABLE_ALL};

// The description the stream's subobjects make; `undrawn` names the subobjects it has no
// field for (amplification and mesh programs), empty when there are none.
D3D12_GRAPHICS_PIPELINE_STATE_DESC graphicsOfStream(const std::vector<uint8_t>& stream,
                                                    const std::vector<PipelineSubobject>& subobjects,
                                                    std::string& undrawn);

} // namespace qv::plat::gfx
