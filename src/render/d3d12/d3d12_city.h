#pragma once
// The designed city on the Direct3D 12 device: the sixteen buffers and textures of the city
// programs' registers t60 to t75, staged on a task of every ground upload and made afresh
// from the staged records once the ground's own parts are. The first refused part ends the
// recording with its message, and the city is not drawn until a later upload makes every part.

#include "render/city_upload.h"
#include "render/d3d12/d3d12_staged.h"
#include "render/d3d12/d3d12_texture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class GroundDump;

// One ground upload's city: the upload record and a staged record for each of its buffers
// and textures, with how long the staging took.
struct D3D12CityStaging {
    CityUpload upload;
    std::vector<D3D12Staged> buffers;
    std::vector<D3D12Staged> textures;
    double ms = 0;
};

struct D3D12City {
    static constexpr size_t kSlots = 16;
    static const std::array<const char*, kSlots> kSlotNames;

    // Each slot holding a resource but the cells (a buffer whole, a texture at 1, 2 or 4
    // bytes a texel by its format, every level when it has more than one), then the host
    // copy of the cells as "cityCells" when there is one, then "cb_city".
    void dump(GroundDump& dump);

    // Empties the slots, then makes each buffer and texture of the record and copies its
    // staged bytes in; the staging buffers go to the fence.
    void recordParts(D3D12Gpu& gpu, D3D12CityStaging& staging);

    // "cityBld", "cityKinds", ... "cityTrench": register 60 + the slot.
    std::array<D3D12Texture, kSlots> slots;
    uint32_t structureCount = 0;
    bool ready = false;
    uint64_t uploads = 0;
    std::string reason; // the refused part's message
    // The City block as the ground last bound it.
    std::array<uint8_t, 368> block{};
    // The frame's cell draws (the stage block's word list), 16-byte elements on the device,
    // with the bytes the buffer holds, the host copy last written and whether it was.
    D3D12Texture cells;
    uint64_t cellsCapacity = 0;
    std::vector<uint32_t> cellWords;
    bool cellsUploaded = false;
};

} // namespace qv
