#pragma once
// What a ray query learns of the surface it hit: nine float4 rows a drawn primitive of
// each placed model's copy (its buffers and textures by their place in the frame's view
// table, its material's factors, paint and lamp values), shared between placements that
// would write the same rows, and the frame's view table of the buffers and textures those
// rows name, with the ground's and the forest's entries.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12ModelGpu;

inline constexpr uint32_t RT_GEOM_ROWS = 9;

// The livery textures of a placement: slot n replaces the model's texture slot n.
struct D3D12LiveryTextures {
    std::vector<D3D12Texture> slots;
    std::vector<uint32_t> widths;
    std::vector<uint32_t> heights;

    // The replacement for slot n, or none (an entry counts only when it holds a texture).
    D3D12Texture* find(int32_t slot);
};

// A material's texture: its slot in the copy's textures (-1 none), coordinate set and
// transform (two rows of three).
struct RtTextureUse {
    int32_t slot = -1;
    uint32_t coordinateSet = 0;
    std::array<float, 6> transform{1, 0, 0, 0, 1, 0};

    bool sameMapping(const RtTextureUse& o) const
    {
        return coordinateSet == o.coordinateSet && transform == o.transform;
    }
};

// What the rows read of a material.
struct RtMaterial {
    std::array<float, 4> baseColour{1, 1, 1, 1};
    float metallic = 1;
    float roughness = 1;
    bool alphaMask = false;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    RtTextureUse baseTexture;
    RtTextureUse metalRoughTexture;
    RtTextureUse emissiveTexture;
    std::array<float, 3> emissive{};
    float emissiveStrength = 1;
    float paintSwitch = 0; // above 0.5: the material's own paint colour
    std::array<float, 3> paintColour{1, 1, 1};
    bool paintable = false;
    bool lamp = false;
    bool listedEmitter = false;
    std::array<float, 2> beam{};
    int32_t beamIndex = -1;
    float side = 1;
    float beamFactor = 1;
};

// A drawn primitive of the copy's list, in the order its bottom levels were built from.
struct RtPrimitive {
    uint32_t firstIndex = 0;
    int32_t material = -1; // -1: the default material
    bool vertexColours = false;
};

// A placement's way of drawing its copy.
struct RtPlacementLook {
    float colourScale = 1;
    D3D12LiveryTextures* livery = nullptr;
    std::vector<std::array<float, 4>> lampValues; // one a material, or none
};

// The pass's share of the rows.
struct RtPassLook {
    std::array<float, 3> paintColour{1, 1, 1};
    float paintRoughness = 0; // 0: no paint override
    bool lampsOff = false;
    bool listsEmitters = false;
};

// The world's and the forest's resources the frame's table takes when they are traced.
struct RtTableSources {
    bool groundLookup = false;
    bool worldListed = false;
    D3D12Texture* groundColour = nullptr;
    D3D12Texture* groundHeight = nullptr;
    bool forestReady = false; // its top level was built this frame
    D3D12Texture* forestVertices = nullptr;
    D3D12Texture* forestIndices = nullptr;
    D3D12Texture* leafTexture = nullptr;
    D3D12Texture* trunkTexture = nullptr;
};

class D3D12ModelRows {
public:
    // The paint override of the frame: the frame's colour, and a roughness from its two
    // paint parameters, when its paint switch is above 0.5.
    void reset(float paintSwitch, const std::array<float, 3>& paintColour, float p, float q);
    // The first row of the copy's rows for the look, appending them unless the same set is
    // there.
    uint32_t geometryRows(D3D12ModelGpu& copy, std::span<const RtPrimitive> primitives,
                          std::span<const RtMaterial> materials, const RtPlacementLook& look, bool lampsOff,
                          bool listsEmitters);
    // The resource's place in the frame's table, appending it when new.
    uint32_t tableIndex(D3D12Texture* resource);
    // The ground's and the forest's entries, every entry in its read state, then the rows
    // staged and the table made; table ready when both were.
    void makeTables(D3D12Gpu& gpu, const RtTableSources& sources);

    const std::vector<std::array<float, 4>>& rows() const { return rows_; }
    const std::vector<D3D12Texture*>& table() const { return table_; }
    uint32_t tableFirst() const { return tableFirst_; }
    bool tableReady() const { return tableReady_; }
    const D3D12Texture& rowView() const { return rowView_; }
    const RtPassLook& passLook() const { return pass_; }
    bool worldTables() const { return worldTables_; }
    const std::array<uint32_t, 2>& groundEntries() const { return groundEntries_; }
    bool forestTables() const { return forestTables_; }
    const std::array<uint32_t, 4>& forestEntries() const { return forestEntries_; }

private:
    using RowKey =
        std::tuple<const D3D12ModelGpu*, float, const D3D12LiveryTextures*, std::vector<std::array<float, 4>>>;

    RtPassLook pass_;
    std::vector<std::array<float, 4>> rows_;
    std::map<RowKey, uint32_t> rowMap_;
    std::vector<D3D12Texture*> table_;
    std::map<const D3D12Texture*, uint32_t> tableMap_;
    uint32_t tableFirst_ = 0;
    bool tableReady_ = false;
    D3D12Texture rowView_;
    bool worldTables_ = false;
    std::array<uint32_t, 2> groundEntries_{};
    bool forestTables_ = false;
    std::array<uint32_t, 4> forestEntries_{};
};

} // namespace qv
