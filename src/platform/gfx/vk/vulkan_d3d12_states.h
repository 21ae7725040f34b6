#pragma once
// A Direct3D 12 graphics pipeline's fixed states in the terms the executor's Vulkan
// pipelines are made from: blend, rasteriser and depth-stencil states, input elements with
// their appended offsets worked out, the list's topology and the targets' formats; and
// samplers.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/vk/vulkan_pipelines.h"

#include <cstdint>
#include <vector>

namespace qv::plat::gfx {

// `elements` holds the input elements the states point to.
VulkanGraphicsStates graphicsStates(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, uint32_t topology,
                                    const VulkanTargets& targets, std::vector<D3d11InputElement>& elements);

// Appends to a pipeline's key the blend and depth-stencil states as a pipeline drawing into
// the targets is made from them: the blend of the colour targets bound only (a target's own,
// or the first target's where the blend is not independent), no depth or stencil state
// without a depth target, and no stencil state while its test is off. Descriptions that
// differ in nothing else make one pipeline.
void appendDrawnStates(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, const VulkanTargets& targets,
                       std::vector<uint8_t>& key);

// A sampler's description in the Direct3D 11 device's terms, which the executors' samplers
// are made from.
D3d11SamplerDesc samplerOf(const D3D12_SAMPLER_DESC& desc);

} // namespace qv::plat::gfx
