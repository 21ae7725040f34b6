#pragma once
// What a resource is used as next, in enhanced-barrier terms: its layout (textures), the
// synchronisation scope and access of the use, and whether the use writes (so that even
// an unchanged state needs a barrier before it). The standard states the backend asks for.

#include "platform/gfx/d3d12_api.h"

namespace qv {

struct D3D12ResourceState {
    D3D12_BARRIER_LAYOUT layout;
    D3D12_BARRIER_SYNC sync;
    D3D12_BARRIER_ACCESS access;
    bool writes;
};

namespace d3d12_state {

constexpr D3D12_BARRIER_SYNC syncOf(D3D12_BARRIER_SYNC a, D3D12_BARRIER_SYNC b)
{
    return D3D12_BARRIER_SYNC(uint32_t(a) | uint32_t(b));
}
constexpr D3D12_BARRIER_ACCESS accessOf(D3D12_BARRIER_ACCESS a, D3D12_BARRIER_ACCESS b)
{
    return D3D12_BARRIER_ACCESS(uint32_t(a) | uint32_t(b));
}

inline constexpr D3D12ResourceState renderTarget{D3D12_BARRIER_LAYOUT_RENDER_TARGET, D3D12_BARRIER_SYNC_RENDER_TARGET,
                                                 D3D12_BARRIER_ACCESS_RENDER_TARGET, true};
inline constexpr D3D12ResourceState depthWrite{D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE,
                                               D3D12_BARRIER_SYNC_DEPTH_STENCIL,
                                               D3D12_BARRIER_ACCESS_DEPTH_STENCIL_WRITE, true};
inline constexpr D3D12ResourceState shaderRead{D3D12_BARRIER_LAYOUT_SHADER_RESOURCE, D3D12_BARRIER_SYNC_ALL_SHADING,
                                               D3D12_BARRIER_ACCESS_SHADER_RESOURCE, false};
inline constexpr D3D12ResourceState copySource{D3D12_BARRIER_LAYOUT_COPY_SOURCE, D3D12_BARRIER_SYNC_COPY,
                                               D3D12_BARRIER_ACCESS_COPY_SOURCE, false};
inline constexpr D3D12ResourceState copyDest{D3D12_BARRIER_LAYOUT_COPY_DEST, D3D12_BARRIER_SYNC_COPY,
                                             D3D12_BARRIER_ACCESS_COPY_DEST, true};
inline constexpr D3D12ResourceState resolveSource{D3D12_BARRIER_LAYOUT_RESOLVE_SOURCE, D3D12_BARRIER_SYNC_RESOLVE,
                                                  D3D12_BARRIER_ACCESS_RESOLVE_SOURCE, false};
inline constexpr D3D12ResourceState resolveDest{D3D12_BARRIER_LAYOUT_RESOLVE_DEST, D3D12_BARRIER_SYNC_RESOLVE,
                                                D3D12_BARRIER_ACCESS_RESOLVE_DEST, true};
inline constexpr D3D12ResourceState present{D3D12_BARRIER_LAYOUT_PRESENT, D3D12_BARRIER_SYNC_NONE,
                                            D3D12_BARRIER_ACCESS_NO_ACCESS, false};
inline constexpr D3D12ResourceState shadingRateImage{D3D12_BARRIER_LAYOUT_SHADING_RATE_SOURCE,
                                                     D3D12_BARRIER_SYNC_PIXEL_SHADING,
                                                     D3D12_BARRIER_ACCESS_SHADING_RATE_SOURCE, false};
inline constexpr D3D12ResourceState common{D3D12_BARRIER_LAYOUT_COMMON, D3D12_BARRIER_SYNC_ALL,
                                           D3D12_BARRIER_ACCESS_COMMON, true};
inline constexpr D3D12ResourceState unordered{D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS, D3D12_BARRIER_SYNC_ALL_SHADING,
                                              D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, true};
inline constexpr D3D12ResourceState unorderedClear{D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS,
                                                   D3D12_BARRIER_SYNC_CLEAR_UNORDERED_ACCESS_VIEW,
                                                   D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, true};
// The buffer states: a buffer has no layout.
// Arguments that draws take indirectly and compute programs also read: the write before is
// made visible to both at once, so the later read needs no barrier of its own.
inline constexpr D3D12ResourceState indirectArgumentsRead{
    D3D12_BARRIER_LAYOUT_UNDEFINED, syncOf(D3D12_BARRIER_SYNC_EXECUTE_INDIRECT, D3D12_BARRIER_SYNC_ALL_SHADING),
    accessOf(D3D12_BARRIER_ACCESS_INDIRECT_ARGUMENT, D3D12_BARRIER_ACCESS_SHADER_RESOURCE), false};
inline constexpr D3D12ResourceState vertexIndexInput{
    D3D12_BARRIER_LAYOUT_UNDEFINED, syncOf(D3D12_BARRIER_SYNC_INDEX_INPUT, D3D12_BARRIER_SYNC_VERTEX_SHADING),
    accessOf(D3D12_BARRIER_ACCESS_VERTEX_BUFFER, D3D12_BARRIER_ACCESS_INDEX_BUFFER), false};
inline constexpr D3D12ResourceState structureBuildInput{D3D12_BARRIER_LAYOUT_UNDEFINED,
                                                        D3D12_BARRIER_SYNC_BUILD_RAYTRACING_ACCELERATION_STRUCTURE,
                                                        D3D12_BARRIER_ACCESS_SHADER_RESOURCE, false};
inline constexpr D3D12ResourceState geometryRead{
    D3D12_BARRIER_LAYOUT_UNDEFINED,
    syncOf(syncOf(D3D12_BARRIER_SYNC_INDEX_INPUT, D3D12_BARRIER_SYNC_VERTEX_SHADING), D3D12_BARRIER_SYNC_ALL_SHADING),
    accessOf(accessOf(D3D12_BARRIER_ACCESS_VERTEX_BUFFER, D3D12_BARRIER_ACCESS_INDEX_BUFFER),
             D3D12_BARRIER_ACCESS_SHADER_RESOURCE),
    false};
inline constexpr D3D12ResourceState postbuildInfo{
    D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_SYNC_EMIT_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO,
    D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, true};

} // namespace d3d12_state
} // namespace qv
