#pragma once
// The device objects the model pass makes once: its programs and vertex layout, its seven
// constant blocks, its rasterizer, depth and blend states and samplers, the environment
// cubes, the coefficient and split-sum targets, and its mip chain.

#include "platform/gfx/d3d11_objects.h"
#include "render/d3d11/device/d3d11_device_door.h"

#include <array>
#include <cstdint>

namespace qv {

// The pass's programs in the order they are made, which is also the order of failure.
enum class ModelProgram : uint8_t {
    vsModel,
    vsModelShadow,
    vsModelFull,
    vsModelBackdrop,
    vsExhaust,
    psExhaust,
    psExhaustHaze,
    psExhaustHazeApply,
    psModel,
    psModelTransparent,
    psModelWire,
    psModelShadow,
    psModelDepthCut,
    psEnvCapture,
    psEnvPrefilter,
    psEnvSh,
    psDfg,
    psModelBackdrop,
    psPhotoBackdrop,
    psDepthResolve,
    psAo,
    psAoBlur,
    psFloor,
    psBlur,
    psPhotoOver,
    psEdges,
    psDof,
    vsTrail,
    psTrail,
    psTrailComposite,
    vsTrailFlame,
    psTrailFlame,
    vsTrailStreak,
    psTrailStreak,
    count
};
constexpr size_t kModelProgramCount = size_t(ModelProgram::count);
// No program: a full-screen draw of depth only.
constexpr ModelProgram kNoProgram = ModelProgram::count;

// The entry point of each program, in ModelProgram's order.
const char* modelProgramEntry(ModelProgram program);

// The constant blocks at b4 to b10.
enum class ModelBlock : uint8_t { frame, draw, material, studio, blackbody, exhaust, trail, count };
constexpr std::array<uint32_t, size_t(ModelBlock::count)> kModelBlockBytes = {2240, 448, 688, 1088, 20784, 160, 64};

// Rasterizer pairs (counter-clockwise front, then clockwise), then the shadow's.
enum class ModelRasterizer : uint8_t {
    backCcw,
    backCw,
    noneCcw,
    noneCw,
    frontCcw,
    frontCw,
    wireCcw,
    wireCw,
    shadow,
    count
};
// The scene's depth runs from 1 near to 0 far.
enum class ModelDepth : uint8_t { greaterEqualWrite, greaterEqual, alwaysWrite, lessWrite, off, less, count };
enum class ModelBlend : uint8_t {
    opaque,
    glass,
    crossfade,
    alpha,
    alphaTwoTargets,
    add,
    addAll,
    premultiplied,
    premultipliedColour,
    subtract,
    replaceAddAlpha,
    count
};
// Nine material samplers at U × 3 + V (wrap, clamp, mirror), then the two linear clamps and
// the shadow comparison.
constexpr size_t kMaterialSamplers = 9;
enum class ModelSampler : uint8_t { linearClamp = kMaterialSamplers, topLevelClamp, shadowCompare, count };

// The slots the model programs read, the same in every program of the model source.
constexpr uint32_t kExhaustBlockSlot = 9;
constexpr uint32_t kTrailBlockSlot = 10;
constexpr uint32_t kAtlasSlot = 56;
constexpr uint32_t kStreakSlot = 76;          // the streaks' rows, to the vertex programs
constexpr uint32_t kHazeSlot = 76;            // the haze field, to the haze's pixels
constexpr uint32_t kMaterialSlots = 90;       // slots 0 to 12 of a material
constexpr uint32_t kMaterialSlotsAfter = 111; // slots 13 to 15
constexpr uint32_t kSourceSlot = 108;
constexpr uint32_t kNodeSlot = 110;
constexpr uint32_t kOcclusionSlot = 114;
constexpr uint32_t kPhotoSlot = 115;
constexpr uint32_t kReflectSlot = 116;
constexpr uint32_t kFloorMapSlot = 117;
constexpr uint32_t kScreenDepthSlot = 118;
constexpr uint32_t kPictureSlot = 119;
constexpr uint32_t kRawOcclusionSlot = 122;
constexpr uint32_t kBlurSourceSlot = 123;
constexpr uint32_t kSmokeSlot = 124;
constexpr uint32_t kFlameSlot = 125;
constexpr uint32_t kAccumulationSlot = 126;

constexpr uint32_t kEnvironmentSide = 128;
constexpr uint32_t kEnvironmentSourceLevels = 8;
constexpr uint32_t kEnvironmentSpecularLevels = 6;

struct D3D11ModelObjects {
    template <class T>
    using Ref = plat::gfx::Ref<T>;

    std::array<Ref<plat::gfx::D3d11Shader>, kModelProgramCount> programs;
    Ref<plat::gfx::D3d11InputLayout> layout;
    std::array<Ref<plat::gfx::D3d11Buffer>, size_t(ModelBlock::count)> blocks;
    std::array<Ref<plat::gfx::D3d11RasterizerState>, size_t(ModelRasterizer::count)> rasterizers;
    std::array<Ref<plat::gfx::D3d11DepthStencilState>, size_t(ModelDepth::count)> depths;
    std::array<Ref<plat::gfx::D3d11BlendState>, size_t(ModelBlend::count)> blends;
    std::array<Ref<plat::gfx::D3d11SamplerState>, size_t(ModelSampler::count)> samplers;

    Ref<plat::gfx::D3d11Texture2D> sourceCube, specularCube;
    Ref<plat::gfx::D3d11ShaderResourceView> sourceView, specularView;
    // The source cube's six faces, then the specular cube's six levels of six faces.
    std::array<Ref<plat::gfx::D3d11RenderTargetView>, 6 + 6 * kEnvironmentSpecularLevels> faceViews;

    // Stand-ins for slots a program reads that a frame may leave empty: a white texel for
    // the effects atlas, a clear one for a reflection not made, and a far depth of one and of
    // two samples for the depth slot the frame's sample count does not take.
    Ref<plat::gfx::D3d11Texture2D> whiteTexel, clearTexel, farDepth, farDepthMs, litShadow;
    Ref<plat::gfx::D3d11ShaderResourceView> whiteView, clearView, farDepthView, farDepthMsView;
    // A one-texel shadow array that holds no shadow, bound while the pass has no map.
    Ref<plat::gfx::D3d11ShaderResourceView> litShadowView;
    // One zero row in a structured buffer, the morph stream of a model that has none.
    Ref<plat::gfx::D3d11Buffer> noMorph;
    Ref<plat::gfx::D3d11ShaderResourceView> noMorphView;

    D3D11MipChain mipChain;

    plat::gfx::D3d11Shader* program(ModelProgram which) const { return programs[size_t(which)].get(); }
    plat::gfx::D3d11Buffer* block(ModelBlock which) const { return blocks[size_t(which)].get(); }
};

} // namespace qv
