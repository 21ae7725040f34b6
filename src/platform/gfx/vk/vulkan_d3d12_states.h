#pragma once
// A Direct3D 12 graphics pipeline's fixed states in the terms the executor's Vulkan
// pipelines are made from: blend, rasteriser and depth-stencil states, input elements with
// their appended offsets worked out, the list's topology and the targets' formats; and
// samplers.

#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/vk/vulkan_pipelines.h"

#include <vector>

namespace qv::plat::gfx {

// `elements` holds the input elements the states point to.
VulkanGraphicsStates graphicsStates(const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, uint32_t topology,
                                    const VulkanTargets& targets, std::vector<D3d11InputElement>& elements);

// A sampler's description in the Direct3D 11 device's terms, which the executors' samplers
// are made from.
D3d11SamplerDesc samplerOf(const D3D12_SAMPLER_DESC& desc);

} // namespace qv::plat::gfx
