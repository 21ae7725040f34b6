#pragma once
// The designed city on the Direct3D 12 device: the sixteen buffers and textures of the city
// programs' registers t60 to t75, made afresh from the city's upload record with every
// ground upload. The first refused part ends the recording with its message, and the city
// is not drawn until a later upload makes every part.

#include "render/d3d12/d3d12_texture.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
struct CityUpload;

struct D3D12City {
    static constexpr size_t kSlots = 16;

    // Empties the slots, then makes and fills each buffer and texture of the record.
    void recordParts(D3D12Gpu& gpu, const CityUpload& upload);

    // "cityBld", "cityKinds", ... "cityTrench": register 60 + the slot.
    std::array<D3D12Texture, kSlots> slots;
    uint32_t structureCount = 0;
    bool ready = false;
    uint64_t uploads = 0;
    std::string reason; // the refused part's message
};

} // namespace qv
