#include "render/d3d12/rays/d3d12_rt_world_worker.h"

#include "render/d3d12/rays/soft_ray_tree.h"
#include "render/d3d12/rays/world_mesh_staging.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// The look of the world's walls met by a ray: a light grey, rough (albedo 0.6 and roughness
// 1, eight bits each from the low byte).
constexpr uint32_t kWorldLook = 0xFF999999u;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 0, s, 2s, ... while below the last, then the last.
std::vector<uint32_t> samples(uint32_t count, uint32_t stride)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count - 1; i += stride)
        out.push_back(i);
    out.push_back(count - 1);
    return out;
}

} // namespace

bool prepareWorldPart(ID3D12Device10* device, const WorldRtMesh& mesh, RtStagedMesh& part, D3D12_HEAP_TYPE uploadHeap)
{
    part.reason.clear();
    if (!device || mesh.positions.size() < 3) {
        part.reason = "no triangles";
        return false;
    }
    return stageWorldMesh(device, mesh.positions, mesh.indices, part, uploadHeap);
}

WorldRtWorker::WorldRtWorker(ID3D12Device10* device, WorldRtInputs inputs) : device_(device), inputs_(std::move(inputs))
{}

WorldRtWorker::~WorldRtWorker()
{
    join();
}

void WorldRtWorker::start()
{
    thread_ = std::thread([this] { run(); });
}

void WorldRtWorker::join()
{
    if (thread_.joinable())
        thread_.join();
}

WorldRtMesh WorldRtWorker::groundMesh(const WorldRtGroundInputs& ground, uint32_t stride)
{
    WorldRtMesh mesh;
    if (ground.across < 2 || ground.down < 2 || ground.heights.size() < size_t(ground.across) * ground.down)
        return mesh;
    stride = std::max(1u, stride);
    const std::vector<uint32_t> columns = samples(ground.across, stride);
    const std::vector<uint32_t> rows = samples(ground.down, stride);
    const float perCell = float(std::max(1u, ground.perCell));
    mesh.positions.reserve(columns.size() * rows.size() * 3);
    for (uint32_t r : rows)
        for (uint32_t c : columns) {
            const float height = float(ground.heights[size_t(r) * ground.across + c]);
            mesh.positions.push_back((float(c) / perCell + ground.originX) * ground.unitsPerCell);
            mesh.positions.push_back(-(height * ground.heightScale + ground.heightOffset));
            mesh.positions.push_back((float(r) / perCell + ground.originZ) * ground.unitsPerCell);
        }
    const uint32_t across = uint32_t(columns.size());
    mesh.indices.reserve((rows.size() - 1) * (across - 1) * 6);
    for (uint32_t k = 0; k + 1 < rows.size(); ++k)
        for (uint32_t j = 0; j + 1 < across; ++j) {
            const uint32_t here = k * across + j, below = here + across;
            mesh.indices.insert(mesh.indices.end(), {here, below, here + 1, here + 1, below, below + 1});
        }
    return mesh;
}

WorldRtMesh WorldRtWorker::tileBuildingsMesh(const WorldRtTileInputs& tiles)
{
    WorldRtMesh mesh;
    constexpr size_t kFloats = 12;
    const size_t vertexCount = tiles.vertices.size() / kFloats;
    for (const WorldRtTileBuilding& building : tiles.buildings) {
        if (building.kind == 0 || building.kind > tiles.kinds.size())
            continue;
        const auto [first, count] = tiles.kinds[building.kind - 1];
        for (size_t v = first; v + 3 <= size_t(first) + count && v + 3 <= vertexCount; v += 3) {
            const float* corner = &tiles.vertices[v * kFloats];
            const float type = corner[11];
            if (tiles.leaveOut && type > 1.5f && type < 2.5f)
                continue;
            uint8_t partByte = 0;
            std::memcpy(&partByte, reinterpret_cast<const uint8_t*>(corner) + 31, 1);
            const uint32_t part = partByte == 0 ? 0 : uint32_t(partByte - 1);
            if (building.partMask != 0 && part < 24 && (building.partMask >> part & 1u))
                continue;
            for (size_t k = 0; k < 3; ++k) {
                const float* p = &tiles.vertices[(v + k) * kFloats];
                mesh.positions.insert(mesh.positions.end(), {p[0] + building.x, p[1], p[2] + building.z});
            }
        }
    }
    mesh.positions.insert(mesh.positions.end(), tiles.extra.begin(), tiles.extra.end() - tiles.extra.size() % 9);
    return mesh;
}

WorldRtMesh WorldRtWorker::cityBuildingsMesh(const WorldRtCityInputs& city)
{
    WorldRtMesh mesh;
    if (!city.present || !city.addBuilding)
        return mesh;
    const auto add = [&](int32_t building, uint32_t column, uint32_t row) {
        if (building >= 0 && size_t(building) < city.buildingHasTriangles.size() &&
            city.buildingHasTriangles[size_t(building)])
            city.addBuilding(building, column, row, mesh);
    };
    for (uint32_t row = 0; row < city.rows; ++row)
        for (uint32_t column = 0; column < city.columns; ++column) {
            const size_t cell = size_t(row) * city.columns + column;
            int32_t building = cell < city.cellBuilding.size() ? city.cellBuilding[cell] : -1;
            if (building < 0 && cell < city.cellKinds.size()) {
                const uint32_t kind = city.cellKinds[cell] & 0x1FFu;
                if (kind != 0 && kind <= city.kinds.size())
                    building = city.kinds[kind - 1];
            }
            add(building, column, row);
        }
    for (const WorldRtCityInputs::Placement& placement : city.extra)
        add(placement.building, placement.column, placement.row);
    return mesh;
}

std::array<WorldRtMesh, kWorldRtParts> WorldRtWorker::buildMeshes(WorldRtInputs& inputs)
{
    std::array<WorldRtMesh, kWorldRtParts> meshes;
    meshes[0] = groundMesh(inputs.ground, inputs.groundStride);
    meshes[1] = tileBuildingsMesh(inputs.tiles);
    meshes[2] = cityBuildingsMesh(inputs.city);
    meshes[3] = std::move(inputs.city.structures);
    return meshes;
}

void WorldRtWorker::run()
{
    abandoned_ = !buildParts();
    inputs_ = WorldRtInputs{};
    done_.store(true, std::memory_order_release);
}

bool WorldRtWorker::buildParts()
{
    const Clock::time_point start = Clock::now();
    if (stopAsked())
        return false;
    std::array<WorldRtMesh, kWorldRtParts> meshes = buildMeshes(inputs_);
    inputs_ = WorldRtInputs{};
    if (stopAsked())
        return false;
    const std::vector<float>& ground = meshes[0].positions;
    for (size_t i = 0; i + 2 < ground.size(); i += 3)
        for (size_t a = 0; a < 3; ++a) {
            groundBounds[a] = std::min(groundBounds[a], ground[i + a]);
            groundBounds[a + 3] = std::max(groundBounds[a + 3], ground[i + a]);
        }
    for (size_t p = 1; p < kWorldRtParts; ++p)
        triangleRunBoxes(meshes[p].positions, meshes[p].indices, structures.boxes);
    if (stopAsked())
        return false;
    structures.build();
    meshMs = millisecondsSince(start);
    const Clock::time_point meshed = Clock::now();
    for (size_t p = 0; p < kWorldRtParts; ++p)
        triangles[p] = meshes[p].triangles();
    if (softwareTree) {
        SoftRayTree tree;
        for (size_t p = 1; p < kWorldRtParts; ++p)
            tree.addMesh(meshes[p].positions, meshes[p].indices, SoftRayTree::noModelTag, kWorldLook);
        softTriangles = tree.triangleCount();
        meshes = {};
        if (stopAsked())
            return false;
        if (softTriangles == 0) {
            softReason = "the world has no building or structure to trace";
        } else {
            const std::vector<std::array<float, 4>> rows = tree.pack();
            if (stageWorldRows(device_, rows, softTree, softReason, uploadHeap))
                softTreeRows = uint32_t(rows.size());
        }
    }
    for (size_t p = 0; p < kWorldRtParts; ++p) {
        if (stopAsked())
            return false;
        // A part that fails keeps its reason for the render thread's status.
        if (!softwareTree && triangles[p] > 0)
            static_cast<void>(prepareWorldPart(device_, meshes[p], parts[p], uploadHeap));
        meshes[p] = WorldRtMesh{};
    }
    prepareMs = millisecondsSince(meshed);
    return true;
}

} // namespace qv
