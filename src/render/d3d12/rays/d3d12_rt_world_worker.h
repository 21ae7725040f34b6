#pragma once
// The world's geometry for ray queries, meshed on a thread of its own: the ground, the
// tiles' buildings, the city's buildings and the city's structures, each made ready for
// its bottom level (inputs, structure and scratch buffers of the device's sizes) with the
// device's free-threaded calls only. The render thread then builds and compacts the parts
// one a frame (D3D12WorldRtParts).

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/world_box_grid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qv {

// Positions (three floats a vertex) and indices; no indices: every three vertices are a
// triangle.
struct WorldRtMesh {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    uint32_t triangles() const { return uint32_t(indices.empty() ? positions.size() / 9 : indices.size() / 3); }
};

struct WorldRtGroundInputs {
    uint32_t across = 0; // nodes
    uint32_t down = 0;
    uint32_t perCell = 1;          // nodes per cell
    std::vector<uint16_t> heights; // across × down, row by row
    float heightScale = 1.0f;
    float heightOffset = 0.0f;
    float originX = 0.0f; // in cells
    float originZ = 0.0f;
    float unitsPerCell = 1.0f;
};

struct WorldRtTileBuilding {
    float x = 0.0f;
    float z = 0.0f;
    uint32_t kind = 0;     // from 1; 0 none
    uint32_t partMask = 0; // 24 bits: a set bit leaves that part out
};

struct WorldRtTileInputs {
    std::vector<WorldRtTileBuilding> buildings;
    std::vector<std::array<uint32_t, 2>> kinds; // per kind from 1: first vertex, vertex count
    // 12 floats a vertex: position first; the byte at offset 31 the part number + 1; the
    // twelfth float a class value.
    std::vector<float> vertices;
    bool leaveOut = false;    // leaves out the triangles of class 2
    std::vector<float> extra; // whole triangles, nine floats each
};

struct WorldRtCityInputs {
    bool present = false;
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<int32_t> cellBuilding; // per cell a building, negative none; empty: use cellKinds
    std::vector<uint16_t> cellKinds;   // per cell a 9-bit kind word, 0 none
    std::vector<int32_t> kinds;        // kind word - 1 → building
    std::vector<bool> buildingHasTriangles;
    struct Placement {
        uint32_t column = 0;
        uint32_t row = 0;
        int32_t building = -1;
    };
    std::vector<Placement> extra;
    // The city's own ray mesh of a building at a cell, appended to the mesh; a copy the
    // city's builder made, so the worker may call it on its thread.
    std::function<void(int32_t building, uint32_t column, uint32_t row, WorldRtMesh& mesh)> addBuilding;
    WorldRtMesh structures; // made ahead by the starter
};

struct WorldRtInputs {
    WorldRtGroundInputs ground;
    uint32_t groundStride = 4; // debug.rt_ground_stride, 1 to 64
    WorldRtTileInputs tiles;
    WorldRtCityInputs city;
};

inline constexpr size_t kWorldRtParts = 4;
inline constexpr std::array<const char*, kWorldRtParts> kWorldRtPartNames = {
    "the ground", "the tiles' buildings", "the city's buildings", "the city's structures"};

// A part's mesh made ready on the device, its inputs in the upload heap of that type; false
// with the part's reason ("no triangles", or the buffer that would not be made).
[[nodiscard]] bool prepareWorldPart(ID3D12Device10* device, const WorldRtMesh& mesh, RtStagedMesh& part,
                                    D3D12_HEAP_TYPE uploadHeap = D3D12_HEAP_TYPE_UPLOAD);

class WorldRtWorker {
public:
    WorldRtWorker(ID3D12Device10* device, WorldRtInputs inputs);
    ~WorldRtWorker();
    WorldRtWorker(const WorldRtWorker&) = delete;
    WorldRtWorker& operator=(const WorldRtWorker&) = delete;

    // Starts run on a thread of its own.
    void start();
    // The thread's body: meshes the parts, frees the inputs, boxes the structures, makes
    // each part with triangles ready (or the software tree of them) and sets done last. A
    // stop asked is seen between those steps: the rest is left undone.
    void run();
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Asks run to leave its remaining steps; its results are then not to be used.
    void askStop() { stop_.store(true, std::memory_order_release); }
    // Whether run left steps undone for a stop (read after join).
    bool abandoned() const { return abandoned_; }
    void join();

    static std::array<WorldRtMesh, kWorldRtParts> buildMeshes(WorldRtInputs& inputs);
    static WorldRtMesh groundMesh(const WorldRtGroundInputs& ground, uint32_t stride);
    static WorldRtMesh tileBuildingsMesh(const WorldRtTileInputs& tiles);
    static WorldRtMesh cityBuildingsMesh(const WorldRtCityInputs& city);

    // Read only after done and join.
    std::array<RtStagedMesh, kWorldRtParts> parts;
    std::array<uint32_t, kWorldRtParts> triangles{};
    std::array<float, 6> groundBounds{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    WorldBoxGrid structures;
    double meshMs = 0.0;
    double prepareMs = 0.0;
    // The heap the parts' inputs are staged in: the plain upload heap until the starter
    // gives the device layer's choice, before start.
    D3D12_HEAP_TYPE uploadHeap = D3D12_HEAP_TYPE_UPLOAD;
    // For a device whose rays the programs walk themselves (set before start): the
    // buildings' and structures' parts go into one tree in world space, packed and staged
    // here once, in place of the parts' structures; the ground is traced by its maps.
    bool softwareTree = false;
    D3D12Held<ID3D12Resource> softTree; // the packed rows, in the upload heap
    uint32_t softTreeRows = 0;
    uint32_t softTriangles = 0;
    std::string softReason; // why there is no tree, when there is none

private:
    ID3D12Device10* device_;
    WorldRtInputs inputs_;
    // Meshes, boxes and stages; false as soon as a stop was asked.
    [[nodiscard]] bool buildParts();
    bool stopAsked() const { return stop_.load(std::memory_order_acquire); }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool abandoned_ = false;
    std::atomic<bool> done_{false};
};

} // namespace qv
