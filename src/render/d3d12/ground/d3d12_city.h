#pragma once
// The designed city on the Direct3D 12 device: the sixteen buffers and textures of the city
// programs' registers t60 to t75, staged on a task of every ground upload and made afresh
// from the staged records once the ground's own parts are. The first refused part ends the
// recording with its message, and the city is not drawn until a later upload makes every part.
// Its draws walk the parts each kind of city pass names: the city's meshes at a level, the
// stage's structures and the cars, all read from the structures' vertices at t74.

#include "platform/gfx/d3d12_api.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/pass_prep/city_upload.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class GpuTiming;
class GroundDump;
class TerrainStage;
struct D3D12DrawState;
struct D3D12Program;
struct GroundPass;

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
    // staged bytes in, and the structures' index list; the staging buffers go to the fence.
    void recordParts(D3D12Gpu& gpu, D3D12CityStaging& staging);
    // The parts hold a city of buildings, not only the ground's own fields.
    bool holdsCity() const { return ready && slots[0].resource; }

    // Once with the ground's device objects: the three index lists and the six programs
    // (vsCity, psCity, vsStruct, psStruct, vsCar, psCar). A refused list switches the city
    // off: no programs, and the reason "the city's index lists were refused: " and the
    // device layer's words.
    void createIndexLists(D3D12Gpu& gpu, const std::array<const D3D12Program*, 6>& cityPrograms);

    // The parts of a city pass (its variant: 0 near colour, 1 near mask, 2 far colour, 3 far
    // mask, 4 the shadow of its cascade, 5 the near depth), in their order; its mask and
    // depth passes write depth only. With the pass's stencil 0 (the view's record does not
    // mark), outside depth-only and cascade passes, the meshes and structures draw with the
    // marking record and reference 1, the cars with the view's record and reference 0, and
    // the view's record is put back after. The mesh draws of a depth-only pass are added to
    // `depthDraws`. False when the city is not drawable.
    bool draw(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage, GpuTiming* timing,
              const GroundPass& pass, const D3D12_DEPTH_STENCIL_DESC& view, const D3D12_DEPTH_STENCIL_DESC& marking,
              uint64_t& depthDraws);
    // The stage's city group `level` (6 at most) instanced over index list `list`.
    void drawMeshes(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage, uint32_t level, uint32_t list,
                    bool cascadePass, uint32_t cascade, bool depthOnly, bool far, uint64_t& depthDraws);
    // Each (first index, index count) pair of the list that lies within the structures' index
    // list, drawn indexed.
    void drawStructures(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage,
                        const std::vector<std::array<uint32_t, 2>>& list, bool cascadePass, uint32_t cascade,
                        bool depthOnly, bool far);
    void drawCars(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage);
    // The device objects, the stage's ground and the parts all there to draw from.
    bool drawable(const TerrainStage& stage) const;

    // "cityBld", "cityKinds", ... "cityTrench": register 60 + the slot.
    std::array<D3D12Texture, kSlots> slots;
    // The structures' 32-bit index list (a run of it draws a chunk) and its length.
    D3D12Texture structureIndices;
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

    // A building's quads, its short list and a car's quads, 16-bit, with their counts.
    std::array<D3D12Texture, 3> indexLists;
    std::array<uint32_t, 3> indexCounts{};
    std::array<const D3D12Program*, 6> programs{};
    bool deviceObjectsMade = false;
    // Whether the stage may draw the city, and why not.
    CityReadiness readiness;
    // The draws of the ground frame last drawn: mesh draws outside depth-only passes,
    // structure draws outside them, and the cars; refused draws over the city's life.
    uint64_t colourDraws = 0;
    uint64_t structureDraws = 0;
    uint32_t carsDrawn = 0;
    uint64_t refusedDraws = 0;
};

} // namespace qv
