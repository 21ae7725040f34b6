#pragma once
// The exposure meter's resources: a 64×32 float target the metering draws the frame's
// light into, and five readback slots it reads back in turn, each at least four frames
// after it was drawn, so the GPU is not waited for. Asked for once; a refusal is
// remembered and the meter goes without. A reading is the trimmed mean of the cells' log2
// luminance and the share of samples below zero, kept in the camera's exposure record.

#include "render/d3d12/device/d3d12_device_door.h"
#include "world/atmosphere/atmo_stage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;
struct D3D12Program;

// One reading reduced from the meter's cells.
struct MeterReading {
    bool weighed = false; // some cell had weight
    float luminance = 0.0f;
    float belowZero = 0.0f;
};

// The cells at offset, rows rowPitch apart (16 bytes a cell: mean log2 luminance, weight,
// below-zero share, 1), reduced: the mean of the cells from the low to the high percent
// of their sorted values. `values` is the list the cell values are gathered in.
MeterReading reduceMeterCells(const uint8_t* bytes, uint64_t offset, uint32_t rowPitch, float lowPercent,
                              float highPercent, std::vector<float>& values);

struct D3D12ExposureMeter {
    static constexpr uint32_t width = 64;
    static constexpr uint32_t height = 32;

    // True when the target and all five buffers were made, on the first call or before.
    bool ensureExposureMeter(D3D12Gpu& gpu);

    D3D12Texture target; // R32G32B32A32_FLOAT, render target and shader view
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    uint64_t totalBytes = 0;
    std::array<D3D12HostBuffer, 5> readbacks;
    bool tried = false;
    bool made = false;

    struct Slot {
        bool pending = false;
        uint32_t frame = 0;
        uint64_t fence = 0; // the GPU has written the slot once the fence reaches it
    };
    std::array<Slot, 5> slots{};
    uint64_t draws = 0;       // "readings taken"
    uint64_t ringFull = 0;    // frames unmetered with the ring full
    uint64_t waitsForDue = 0; // reads that found a due slot's fence not yet reached
    std::vector<float> cellValues;

    // The pending slot drawn at least four frames before the frame whose fence was
    // signalled, the earliest (the lower on a tie); -1 when none.
    int dueSlot(uint32_t frame, uint64_t signalled) const;
    // The first slot not pending; -1 when all five are (the skip is counted).
    int slotToDraw();
    // Draws the meter of the picture into the first free slot and copies it to the slot's
    // readback: the meter's programs over its 64 x 32 cells, the view constants (b3) with
    // the grade, the picture read over its whole extent. False with nothing drawn when the
    // ring is full or the meter is not made; a refused draw is counted in `refused`.
    bool draw(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Texture& picture, const D3D12Program* vertex,
              const D3D12Program* pixel, D3D12_GPU_VIRTUAL_ADDRESS viewConstants, uint32_t frame);
    uint64_t refused = 0;

    // Takes every due reading back, waiting for a signalled fence the GPU has not reached.
    void takeReadings(D3D12Gpu& gpu, uint32_t frame, float lowPercent, float highPercent, AtmoStage::Metering& record);
};

} // namespace qv
