#pragma once
// The staging half of large uploads: bytes, or a texture's levels or slices laid out as a
// texture copy wants them, copied into a mapped staging buffer of their own, so that they
// can be prepared apart from the frame's command list and committed later.

#include <cstdint>
#include <span>

namespace qv {

class D3D12Gpu;
struct D3D12Staged;

// One level or slice of texels to stage: rows of width × bytes a texel, a source row
// apart; the tag names its subresource.
struct StagedLevel {
    const uint8_t* source = nullptr;
    uint32_t sourcePitch = 0;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t bytesPerTexel = 4;
    uint32_t tag = 0;
};

// Each empties the record first; false with its text ("nothing to stage", or the device's
// refusal of the staging buffer).
[[nodiscard]] bool stageBytes(D3D12Gpu& gpu, const uint8_t* source, uint64_t length, D3D12Staged& staged);
[[nodiscard]] bool stageTexels(D3D12Gpu& gpu, std::span<const StagedLevel> levels, D3D12Staged& staged);

} // namespace qv
