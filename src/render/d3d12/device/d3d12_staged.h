#pragma once
// An upload staged ahead of its commit: the bytes sit in a staging buffer of their own,
// with the footprints of a texture's subresources or the byte count of a buffer.

#include "render/d3d12/device/d3d12_texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct D3D12Staged {
    struct Footprint {
        uint64_t offset = 0; // in the staging buffer
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t rowPitch = 0;
        uint32_t subresource = 0;
    };
    D3D12HostBuffer staging;
    std::vector<Footprint> footprints; // a texture's
    uint64_t byteSize = 0;             // a buffer's
    std::string text;                  // why nothing was staged

    // Lets the staging buffer go and empties the record.
    void reset() { *this = D3D12Staged{}; }
};

// One level or slice of a texture to stage: its rows from the source, rowPitch apart, and
// the subresource it is copied into.
struct D3D12TexelLevel {
    const void* source = nullptr;
    uint32_t rowPitch = 0;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t bytesPerTexel = 0;
    uint32_t subresource = 0;
};

} // namespace qv
