#pragma once
// The layer plane the frame's console draws mark the sun and the bright layers in (one
// byte a pixel of video memory's mirror, with a multisampled twin when the frame is), and
// the bloom chain and the shaft buffer the sun's passes spread them through. Kept while the
// chain's base, the picture scale and the sample count stay the same.

#include "render/bloom_levels.h"
#include "render/d3d12/d3d12_texture.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct D3D12LayerPlanes {
    D3D12Texture plane;        // R8_UNORM, 1024·s by 512·s
    D3D12Texture multisampled; // only with more than one sample
    std::array<D3D12Texture, kBloomLevels> bloom;
    std::array<BloomSize, kBloomLevels> bloomSizes{};
    D3D12Texture shafts; // R11G11B10_FLOAT, the size of the chain's base
    // What they were made for.
    BloomSize base;
    uint32_t scale = 0;
    uint32_t samples = 0;
    std::string note; // why the last making failed; empty once made

    // The frame's collection: the console's draws write the plane this frame; it was
    // collected this frame and the frame before; and, when it was not, why.
    bool collecting = false;
    bool collected = false;
    bool collectedLast = false;
    std::string collection;
    uint64_t wholeClears = 0;

    // The textures handed to the device's deferred release; the note and the collection kept.
    void drop();
};

} // namespace qv
