#pragma once
// The models' self-shadow map: one depth array of up to four slices, each drawn from the
// sun and fitted around a root model and the models attached to it. The array grows from
// fewer slices to more only; a refused four-slice array is not asked again while fewer are
// wanted, and a refusal holds new attempts off for 300 of the pass's frames. A side other
// than the map's drops the map and starts again at that side.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/model_pass/shadow_slice_fit.h"
#include "render/model_pass/shadow_slice_keep.h"
#include "render/model_pass/shadow_slice_reach.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qv {

class D3D12Gpu;

struct SelfShadowMap {
    static constexpr uint32_t mostSlices = 4;
    static constexpr uint64_t retryFrames = 300;

    // Makes a map of the slices asked for, of the side given, into the texture, or says why not.
    using Maker = std::function<bool(uint32_t slices, uint32_t side, D3D12Texture& made, std::string& reason)>;

    uint32_t slices = 0; // of the map made; 0 none
    uint32_t side = 0;   // its slices' side in texels; 0 before a map is asked for
    bool fourRefused = false;
    uint64_t refusals = 0;
    uint64_t nextAttempt = 0;
    std::string refusal;
    D3D12Texture map;
    // A depth view of each slice (0: none), made again for each map.
    std::array<uint32_t, mostSlices> sliceViews{};
    const void* viewsFor = nullptr;
    // The slices a draw reached since their last clear; every one of a map just made.
    ShadowSliceMarks marks;
    // The inputs each slice was last drawn from; none held in a map just made.
    ShadowSliceKeep keep;

    // Makes or remakes the map when it has fewer slices than wanted (1 to 4) and the pass's
    // frame has reached the next attempt: four first, unless four were refused and fewer
    // are wanted, then the wanted count. A failed attempt leaves the earlier map. A map of
    // another side is dropped first, its refusals forgotten.
    void ensure(uint32_t wanted, uint32_t sideWanted, uint64_t passFrame, const Maker& make);
    // Makes a map of n slices at the side in force; a made map replaces the earlier one (its
    // slices all to be drawn again), a refused one leaves it and the refusal's words.
    [[nodiscard]] bool makeShadowArray(uint32_t n, const Maker& make);
    // The note for a map with fewer slices than wanted; empty when it has them all.
    std::string shortNote(uint32_t wanted) const;
};

// The device's maker of the map: an array of R32 slices with a depth view and a shader view of
// the whole array.
SelfShadowMap::Maker shadowMapMaker(D3D12Gpu& gpu);

} // namespace qv
