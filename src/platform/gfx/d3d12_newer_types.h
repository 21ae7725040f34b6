#pragma once
// Direct3D 12 values and types newer than the system's headers (which stop at SDK 606),
// laid out as the newer SDKs have them: the GPU upload heap, the sixteenth options block,
// shader model 6.9, ray tracing tier 1.2, the index-input sync, the breadcrumbs of enhanced barriers and
// opacity micromaps. A micromap array's
// description goes in the pointer slot of the build inputs' union (where the geometry
// descriptions' pointer lies), and a micromapped geometry's description inside the
// geometry description's union, as the newer headers put them.

#include <cstddef>
#include <cstdint>

constexpr D3D12_HEAP_TYPE D3D12_HEAP_TYPE_GPU_UPLOAD = D3D12_HEAP_TYPE(5);
constexpr D3D12_FEATURE D3D12_FEATURE_D3D12_OPTIONS16 = D3D12_FEATURE(45);
constexpr D3D_SHADER_MODEL D3D_SHADER_MODEL_6_9 = D3D_SHADER_MODEL(0x69);
constexpr D3D12_RAYTRACING_TIER D3D12_RAYTRACING_TIER_1_2 = D3D12_RAYTRACING_TIER(12);
// The newer SDKs' name for the input assembler's sync scope (the same bit).
constexpr D3D12_BARRIER_SYNC D3D12_BARRIER_SYNC_INDEX_INPUT = D3D12_BARRIER_SYNC_INPUT_ASSEMBLER;
constexpr D3D12_AUTO_BREADCRUMB_OP D3D12_AUTO_BREADCRUMB_OP_BARRIER = D3D12_AUTO_BREADCRUMB_OP(45);

struct D3D12_FEATURE_DATA_D3D12_OPTIONS16 {
    BOOL DynamicDepthBiasSupported;
    BOOL GPUUploadHeapSupported;
};

constexpr D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_OPACITY_MICROMAP_ARRAY = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE(
        2);
constexpr D3D12_RAYTRACING_GEOMETRY_TYPE D3D12_RAYTRACING_GEOMETRY_TYPE_OMM_TRIANGLES = D3D12_RAYTRACING_GEOMETRY_TYPE(
    2);

enum D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT : uint32_t {
    D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_2_STATE = 1,
    D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_4_STATE = 2,
};

struct D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY {
    UINT Count;
    UINT SubdivisionLevel;
    D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT Format;
};

// One micromap's entry in the descriptions buffer (8 bytes).
struct D3D12_RAYTRACING_OPACITY_MICROMAP_DESC {
    UINT ByteOffset;
    UINT16 SubdivisionLevel;
    UINT16 Format;
};

struct D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC {
    UINT NumOmmHistogramEntries;
    const D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY* pOmmHistogram;
    D3D12_GPU_VIRTUAL_ADDRESS InputBuffer;
    D3D12_GPU_VIRTUAL_ADDRESS_AND_STRIDE PerOmmDescs;
};

struct D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC {
    D3D12_GPU_VIRTUAL_ADDRESS_AND_STRIDE OpacityMicromapIndexBuffer;
    DXGI_FORMAT OpacityMicromapIndexFormat;
    UINT OpacityMicromapBaseLocation;
    D3D12_GPU_VIRTUAL_ADDRESS OpacityMicromapArray;
};

struct D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC {
    const D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC* pTriangles;
    const D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC* pOmmLinkage;
};

// The layouts the micromap builds read, held to the sizes and places the newer SDKs give
// them (the descriptions sit in the GPU's memory or in the build inputs' unions).
static_assert(sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY) == 12);
static_assert(sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC) == 8);
static_assert(offsetof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC, SubdivisionLevel) == 4);
static_assert(offsetof(D3D12_RAYTRACING_OPACITY_MICROMAP_DESC, Format) == 6);
static_assert(sizeof(D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC) == 40);
static_assert(offsetof(D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC, pOmmHistogram) == 8);
static_assert(offsetof(D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC, InputBuffer) == 16);
static_assert(offsetof(D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC, PerOmmDescs) == 24);
static_assert(sizeof(D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC) == 32);
static_assert(offsetof(D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC, OpacityMicromapIndexFormat) == 16);
static_assert(offsetof(D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC, OpacityMicromapBaseLocation) == 20);
static_assert(offsetof(D3D12_RAYTRACING_GEOMETRY_OMM_LINKAGE_DESC, OpacityMicromapArray) == 24);
static_assert(sizeof(D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC) == 16);
static_assert(sizeof(D3D12_RAYTRACING_GEOMETRY_OMM_TRIANGLES_DESC) <= sizeof(D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC));
