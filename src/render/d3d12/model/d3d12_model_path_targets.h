#pragma once
// The path tracer's targets at the path size: the surfaces pass's two G-buffer targets,
// the G-buffer history of two slots (view depth, motion, normal and roughness, air; this
// frame's slot is the history index, shared with the light at each pixel), the still
// view's mean light, the hit distance and the first pass's light.

#include "render/d3d12/model/d3d12_model_targets.h"

#include <array>

namespace qv {

struct ModelHistorySlot {
    D3D12KeptTarget viewDepth; // R32_FLOAT, cleared to 1e6
    D3D12KeptTarget motion;    // R16G16B16A16_FLOAT, cleared to (0, 0, 0, 127)
    D3D12KeptTarget normal;    // R10G10B10A2_UNORM
    D3D12KeptTarget air;       // R16G16B16A16_FLOAT
};

struct ModelPathTargets {
    D3D12KeptTarget gbufferA; // R32G32B32A32_UINT
    D3D12KeptTarget gbufferB;
    std::array<ModelHistorySlot, 2> history;
    D3D12KeptTarget light;      // R32G32B32A32_FLOAT
    D3D12KeptTarget hit;        // R32_FLOAT
    D3D12KeptTarget firstLight; // R32G32B32A32_UINT
    // Where the surfaces pass's layer output goes when the frame has no layer beside its
    // picture (R8G8B8A8_UNORM): the render targets after it leave no hole before them.
    D3D12KeptTarget layerSink;
    // The denoiser's diffuse and specular in and out, R16G16B16A16_FLOAT, unordered access.
    D3D12KeptTarget diffuseIn, specularIn, diffuseOut, specularOut;
    // The mover passes' two sums and two held shades, R16G16B16A16_FLOAT, unordered access.
    std::array<D3D12KeptTarget, 2> moverSums;
    std::array<D3D12KeptTarget, 2> moverHeld;
};

} // namespace qv
