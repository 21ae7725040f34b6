#pragma once

// The model pass's frame constants, laid out row by row as the shaders' "ModelFrame"
// constant buffer declares them: 140 registers of four floats.

#include "render/shaders/float4.h"

#include <array>
#include <cstddef>

namespace qv {

struct ModelFrame {
    static constexpr int lightRows = 64;
    static constexpr int waterRows = 22;

    Float4 mfR0{};
    Float4 mfR1{};
    Float4 mfR2{};
    Float4 mfProj{};
    Float4 mfDepth{};
    Float4 mfSun{};
    Float4 mfSunE{};
    Float4 mfGround{};
    Float4 mfEnv{};
    Float4 mfShow{};
    Float4 mfMisc{};
    Float4 mfViewport{};
    Float4 mfAo{};
    Float4 mfTexel{};
    Float4 mfFloor{};
    Float4 mfLens{};
    Float4 mfPhoto{};
    Float4 mfEdge{};
    Float4 mfPicture{};
    Float4 mfGlow{};
    std::array<Float4, lightRows> mfLight{};
    Float4 mfLightGrid0{};
    Float4 mfLightGrid1{};
    std::array<Float4, 2> mfConsoleFog{};
    Float4 mfRt{};
    Float4 mfRt2{};
    Float4 mfRt3{};
    Float4 mfRt4{};
    Float4 mfRt5{};
    Float4 mfRt6{};
    Float4 mfRt7{};
    Float4 mfRt8{};
    Float4 mfRt9{};
    Float4 mfRt10{};
    Float4 mfFilter{};
    Float4 mfPrev0{};
    Float4 mfPrev1{};
    Float4 mfPrev2{};
    Float4 mfPrevProj{};
    Float4 mfPrevOn{};
    Float4 mfNrd{};
    Float4 mfSharc0{};
    Float4 mfSharc1{};
    Float4 mfSharc2{};
    Float4 mfSharc3{};
    Float4 mfDbg{};
    Float4 mfRtxdi0{};
    Float4 mfRtxdi1{};
    Float4 mfRtxdi2{};
    Float4 mfRtxdi3{};
    Float4 mfRtxdi4{};
    Float4 mfRtxdi5{};
    std::array<Float4, waterRows> mfWater{};
    Float4 mfCache{};
    Float4 mfCacheMovers{};
};

static_assert(sizeof(ModelFrame) == 2240, "the ModelFrame block is 140 registers of four floats");
static_assert(offsetof(ModelFrame, mfLight) == 20 * 16);
static_assert(offsetof(ModelFrame, mfWater) == 116 * 16);

} // namespace qv
