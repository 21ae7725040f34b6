#pragma once
// The advanced ground's own programs (ground, forest, haze grid, far patches, canopy
// capture, the water's spectrum and the city), made once a device, group by group. A group
// that fails switches off only what needs it, with its reason kept and one log line; only a
// failure of the terrain programs stops the advanced ground.

#include "render/d3d12/pipelines/d3d12_program_set.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace qv {

struct D3D12Program;

struct WorldPrograms {
    static constexpr size_t kFar = 32;
    static constexpr size_t kFarNoHoles = 16;

    bool made = false; // set once, also when groups failed
    std::array<const D3D12Program*, 18> terrain{};
    std::array<const D3D12Program*, 3> arena{};
    // The far cards' test against one another: the clear, the lay, the test and its draws,
    // and the baked views' solid cores the lay reads.
    std::array<const D3D12Program*, 5> farCards{};
    const D3D12Program* forestRtInstances = nullptr;
    const D3D12Program* hazeGrid = nullptr;
    std::array<const D3D12Program*, kFar> far{};
    std::array<const D3D12Program*, kFarNoHoles> farNoHoles{};
    // The second colour set: its psPatch, then its 32 far patches.
    std::array<const D3D12Program*, 1 + kFar> second{};
    std::array<const D3D12Program*, 5> canopy{};
    std::array<const D3D12Program*, 2> spectrum{};
    std::array<const D3D12Program*, 6> city{};
    // psPatch, psBuilding, psFoliage, psFoliageFar, psCity, psStruct, psCar: the world's
    // surface programs that the Ray Reconstruction variants stand beside.
    std::array<const D3D12Program*, 7> surfaces{};
    std::string groundReason; // empty when the terrain programs were made
    std::string arenaReason;
    std::string farCardsReason;
    std::string canopyReason;
    std::string forestRtReason;
    std::string spectrumReason;
    std::string cityReason;
};

// Makes a table's entries in order into their places, stopping at the first failure, whose
// text it gives (empty when all were made); with `defines` set, under those extra defines.
using WorldProgramMaker = std::function<std::string(const ProgramEntry* entries, const D3D12Program** places,
                                                    size_t count, const std::string* defines)>;

// The far patches' pixel program of a variant: bit 0 Far, 1 NoCity, 2 NoMade, 3 NoBare,
// 4 NoWater ("psPatch", "Plain" when none of bits 0 to 3, then the words of the bits set).
std::string farPatchName(uint32_t bits);
// Without holes: bit 0 NoCity, 1 NoMade, 2 NoBare, 3 NoWater ("psPatchFar", the words, "NoHoles").
std::string farPatchNoHolesName(uint32_t bits);

// Makes the programs once; a later call makes nothing. `definesB` is
// renderer.shader_defines_b: when not empty the ground's colour programs are made a second
// time under it. True when the terrain programs were made.
bool createWorldPrograms(WorldPrograms& programs, const WorldProgramMaker& make, const std::string& definesB);

} // namespace qv
