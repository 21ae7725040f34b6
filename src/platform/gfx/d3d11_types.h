#pragma once
// The descriptions the Direct3D 11 stand-in takes: resources, views, pipeline states,
// input layouts and queries, in the words of our own code. Flag values are those of the
// Direct3D 11 runtime, so the descriptions the backends build carry over one for one.

#include "platform/gfx/format.h"

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

enum class D3d11Usage : uint8_t { Default, Immutable, Dynamic, Staging };

// Bind flags.
inline constexpr uint32_t kBindVertexBuffer = 0x1;
inline constexpr uint32_t kBindIndexBuffer = 0x2;
inline constexpr uint32_t kBindConstantBuffer = 0x4;
inline constexpr uint32_t kBindShaderResource = 0x8;
inline constexpr uint32_t kBindStreamOutput = 0x10;
inline constexpr uint32_t kBindRenderTarget = 0x20;
inline constexpr uint32_t kBindDepthStencil = 0x40;
inline constexpr uint32_t kBindUnorderedAccess = 0x80;
// CPU access flags.
inline constexpr uint32_t kCpuWrite = 0x10000;
inline constexpr uint32_t kCpuRead = 0x20000;
// Miscellaneous flags.
inline constexpr uint32_t kMiscGenerateMips = 0x1;
inline constexpr uint32_t kMiscTextureCube = 0x4;
inline constexpr uint32_t kMiscDrawIndirectArgs = 0x10;
inline constexpr uint32_t kMiscBufferAllowRawViews = 0x20;
inline constexpr uint32_t kMiscBufferStructured = 0x40;

struct D3d11BufferDesc {
    uint32_t byteWidth = 0;
    D3d11Usage usage = D3d11Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;
    uint32_t structureStride = 0;
};

struct D3d11Texture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1; // 0: the whole chain
    uint32_t arraySize = 1;
    Format format = DXGI_FORMAT_UNKNOWN;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    D3d11Usage usage = D3d11Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;
};

struct D3d11Texture3DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 1; // 0: the whole chain
    Format format = DXGI_FORMAT_UNKNOWN;
    D3d11Usage usage = D3d11Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;
};

// The first bytes of one subresource, rows `rowPitch` and depth slices `slicePitch` apart.
struct D3d11InitialData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
};

// What a view sees of its resource.
enum class D3d11ViewDimension : uint8_t {
    Whole, // the resource's own shape, in its own format
    Buffer,
    Texture2D,
    Texture2DArray,
    Texture2DMs,
    Texture2DMsArray,
    Texture3D,
    TextureCube,
    TextureCubeArray,
};

// One description for the four kinds of view; each kind reads the fields that apply.
struct D3d11ViewDesc {
    Format format = DXGI_FORMAT_UNKNOWN; // unknown: the resource's format
    D3d11ViewDimension dimension = D3d11ViewDimension::Whole;
    uint32_t firstMip = 0;            // the most detailed level, or the level written
    uint32_t mipCount = UINT32_MAX;   // shader resource views; UINT32_MAX: to the last
    uint32_t firstSlice = 0;          // array slice, cube face × 6, or depth slice of a 3D target
    uint32_t sliceCount = UINT32_MAX; // UINT32_MAX: to the last
    uint32_t firstElement = 0;        // buffers: in elements of the view's format or stride
    uint32_t elementCount = 0;
    bool raw = false;           // a buffer seen as 32-bit words
    bool readOnlyDepth = false; // depth-stencil views
    bool readOnlyStencil = false;
};

enum class D3d11Blend : uint8_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat,
    BlendFactor,
    InvBlendFactor,
    Src1Color,
    InvSrc1Color,
    Src1Alpha,
    InvSrc1Alpha,
};
enum class D3d11BlendOp : uint8_t { Add, Subtract, RevSubtract, Min, Max };

struct D3d11TargetBlend {
    bool enable = false;
    D3d11Blend source = D3d11Blend::One;
    D3d11Blend destination = D3d11Blend::Zero;
    D3d11BlendOp op = D3d11BlendOp::Add;
    D3d11Blend sourceAlpha = D3d11Blend::One;
    D3d11Blend destinationAlpha = D3d11Blend::Zero;
    D3d11BlendOp alphaOp = D3d11BlendOp::Add;
    uint8_t writeMask = 0xF;
    bool operator==(const D3d11TargetBlend&) const = default;
};

struct D3d11BlendDesc {
    bool alphaToCoverage = false;
    bool independentBlend = false;
    D3d11TargetBlend targets[8];
    bool operator==(const D3d11BlendDesc&) const = default;
};

enum class D3d11Comparison : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class D3d11StencilOp : uint8_t {
    Keep,
    Zero,
    Replace,
    IncrementClamp,
    DecrementClamp,
    Invert,
    Increment,
    Decrement
};

struct D3d11StencilFace {
    D3d11StencilOp fail = D3d11StencilOp::Keep;
    D3d11StencilOp depthFail = D3d11StencilOp::Keep;
    D3d11StencilOp pass = D3d11StencilOp::Keep;
    D3d11Comparison test = D3d11Comparison::Always;
    bool operator==(const D3d11StencilFace&) const = default;
};

struct D3d11DepthStencilDesc {
    bool depthTest = true;
    bool depthWrite = true;
    D3d11Comparison depthFunction = D3d11Comparison::Less;
    bool stencil = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    D3d11StencilFace front;
    D3d11StencilFace back;
    bool operator==(const D3d11DepthStencilDesc&) const = default;
};

enum class D3d11Fill : uint8_t { Solid, Wireframe };
enum class D3d11Cull : uint8_t { None, Front, Back };

struct D3d11RasterizerDesc {
    D3d11Fill fill = D3d11Fill::Solid;
    D3d11Cull cull = D3d11Cull::Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
    bool scissor = false;
    bool multisample = false;
    bool antialiasedLines = false;
    bool operator==(const D3d11RasterizerDesc&) const = default;
};

enum class D3d11Filter : uint8_t {
    Point,
    Linear,
    MinMagLinearMipPoint,
    Anisotropic,
    ComparisonPoint,
    ComparisonLinear,
    ComparisonAnisotropic,
};
enum class D3d11Address : uint8_t { Wrap, Mirror, Clamp, Border, MirrorOnce };

struct D3d11SamplerDesc {
    D3d11Filter filter = D3d11Filter::Linear;
    D3d11Address addressU = D3d11Address::Clamp;
    D3d11Address addressV = D3d11Address::Clamp;
    D3d11Address addressW = D3d11Address::Clamp;
    float mipLodBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    D3d11Comparison comparison = D3d11Comparison::Never;
    float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float minLod = -3.402823466e+38f;
    float maxLod = 3.402823466e+38f;
    bool operator==(const D3d11SamplerDesc&) const = default;
};

// The offset of an element that follows the one before it.
inline constexpr uint32_t kAppendAligned = UINT32_MAX;

struct D3d11InputElement {
    std::string semantic;
    uint32_t semanticIndex = 0;
    Format format = DXGI_FORMAT_UNKNOWN;
    uint32_t slot = 0;
    uint32_t offset = kAppendAligned;
    bool perInstance = false;
    uint32_t instanceStep = 0;
    bool operator==(const D3d11InputElement&) const = default;
};

enum class D3d11Topology : uint8_t {
    Undefined,
    PointList,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    // Lists of patches of 1 to 32 control points: `PatchList1` + n - 1 for n points.
    PatchList1 = 33,
    PatchList32 = 64,
};

// The control points of each patch a topology lists, or 0 for one that lists no patches.
inline uint32_t patchControlPoints(D3d11Topology topology)
{
    return topology >= D3d11Topology::PatchList1 && topology <= D3d11Topology::PatchList32
               ? uint32_t(topology) - uint32_t(D3d11Topology::PatchList1) + 1
               : 0;
}

struct D3d11Viewport {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
    bool operator==(const D3d11Viewport&) const = default;
};

struct D3d11Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const D3d11Rect&) const = default;
};

enum class D3d11MapKind : uint8_t { Read, Write, ReadWrite, WriteDiscard, WriteNoOverwrite };

// Where a mapped subresource lies for the CPU.
struct D3d11Mapped {
    uint8_t* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// The queries the device answers; it counts no samples, so it makes no occlusion query.
enum class D3d11QueryKind : uint8_t { Event, Timestamp, TimestampDisjoint };

// What a timestamp-disjoint query answers.
struct D3d11TimestampDisjoint {
    uint64_t frequency = 0;
    uint32_t disjoint = 0; // a 32-bit truth value, as the runtime gives it
    uint32_t padding = 0;
};

// Flags of depth-stencil clears.
inline constexpr uint32_t kClearDepth = 0x1;
inline constexpr uint32_t kClearStencil = 0x2;
// A query read that does not push queued work on.
inline constexpr uint32_t kGetDataDoNotFlush = 0x1;
// The feature level the device answers: 11_0.
inline constexpr uint32_t kFeatureLevel11 = 0xB000;

} // namespace qv::plat::gfx
