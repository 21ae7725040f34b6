#include "render/pass_prep/city_upload.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/road_net.h"
#include "world/city/structures/city_struct_result.h"
#include "world/city/structures/struct_shared.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv {

namespace {

// The cGround texture is at most this wide: the packing wraps to new rows of squares.
constexpr uint32_t kGroundRasterWidest = 16384;

CityUpload::Buffer makeCityBuffer(uint32_t slot, const void* source, size_t count, uint32_t stride, const char* message)
{
    CityUpload::Buffer buffer;
    buffer.slot = slot;
    buffer.stride = stride;
    buffer.message = message;
    buffer.bytes.assign(size_t(stride) * std::max<size_t>(count, 1), 0);
    if (count > 0)
        std::memcpy(buffer.bytes.data(), source, count * stride);
    return buffer;
}

template <typename T>
CityUpload::Buffer listBuffer(uint32_t slot, const std::vector<T>& list, const char* message)
{
    return makeCityBuffer(slot, list.data(), list.size(), sizeof(T), message);
}

CityUpload::Texture oneLevel(uint32_t slot, uint32_t width, uint32_t height, int32_t texelSize, const uint8_t* data,
                             std::string message)
{
    CityUpload::Texture texture;
    texture.slot = slot;
    texture.width = width;
    texture.height = height;
    texture.texelSize = texelSize;
    texture.levels = {data};
    texture.rowPitches = {width * uint32_t(texelSize)};
    texture.message = std::move(message);
    return texture;
}

void appendGroundTextures(const LoadedGround& ground, CityUpload& upload)
{
    const uint64_t townTexels = uint64_t(ground.townWidth) * ground.townHeight;
    if (!ground.town.empty() && townTexels > 0 && ground.town.size() >= townTexels)
        upload.textures.push_back(
            oneLevel(5, ground.townWidth, ground.townHeight, 1, ground.town.data(), "the town's buffer was refused"));
    const GroundMeadow* meadow = ground.meadow;
    if (meadow == nullptr)
        return;
    if (meadow->hasEdgeField())
        upload.textures.push_back(oneLevel(9, meadow->zoneAcross, meadow->zoneDown, 2, meadow->urban.data(),
                                           "the city edge's field was refused"));
    const uint64_t colourTexels = uint64_t(meadow->colourAcross) * meadow->colourDown;
    if (colourTexels > 0 && meadow->colour.size() >= colourTexels * 4) {
        CityUpload::Texture picture = oneLevel(6, meadow->colourAcross, meadow->colourDown, 4, meadow->colour.data(),
                                               "the meadow was refused");
        uint32_t width = meadow->colourAcross;
        for (const std::vector<uint8_t>& level : meadow->mips) {
            width = std::max(width / 2, 1u);
            picture.levels.push_back(level.data());
            picture.rowPitches.push_back(width * 4);
        }
        upload.textures.push_back(std::move(picture));
    }
}

// The kinds' ground rasters as squares of ground_res texels, as many a row as fit.
void packGroundRaster(const CitySet& city, CityUpload& upload)
{
    const uint64_t n = city.ground_res;
    const uint32_t slices = std::max(city.rasterCount, 1u);
    uint32_t side = 1;
    while (uint64_t(side) * side < slices)
        ++side;
    const uint32_t columns = std::max(std::min(kGroundRasterWidest / std::max(city.ground_res, 1u), side), 1u);
    const uint32_t width = uint32_t(n * columns);
    const uint32_t height = uint32_t(n * ((slices + columns - 1) / columns));
    upload.raster.assign(size_t(width) * height * 2, 0);
    const uint64_t plane = n * n;
    for (uint32_t s = 0; s < slices && city.rasters.size() >= 2 * plane * (s + 1); ++s) {
        const uint8_t* classes = city.rasters.data() + 2 * plane * s;
        const uint8_t* second = classes + plane;
        const size_t x0 = size_t(s % columns) * n, y0 = size_t(s / columns) * n;
        for (size_t v = 0; v < n; ++v)
            for (size_t u = 0; u < n; ++u) {
                uint8_t* texel = &upload.raster[((y0 + v) * width + x0 + u) * 2];
                texel[0] = classes[u + v * n];
                texel[1] = second[u + v * n];
            }
    }
    upload.textures.push_back(oneLevel(4, width, height, 2, upload.raster.data(),
                                       "the city's ground raster was refused (" + std::to_string(width) + " x " +
                                           std::to_string(height) + ")"));
}

std::vector<std::array<float, 4>> buildingList(const CitySet& city)
{
    std::vector<std::array<float, 4>> list;
    list.reserve(city.buildings.size() * 3);
    for (const CityBuilding& b : city.buildings) {
        list.push_back({b.x, b.z, b.halfWidth, b.halfDepth});
        list.push_back({b.axisX, b.axisZ, b.rank, float(b.style)});
        list.push_back({b.colour[0], b.colour[1], b.colour[2], b.height});
    }
    return list;
}

} // namespace

LoadedGround loadedGroundOf(const TerrainStage& stage)
{
    LoadedGround ground;
    ground.city = stage.city.get();
    if (stage.ground)
        ground.cellKinds = stage.ground->cellKinds;
    ground.roadNet = &stage.design.roadNet;
    ground.structures = &stage.cityStructures;
    ground.meadow = &stage.meadow;
    return ground;
}

std::vector<std::array<float, 4>> cityKindList(const CitySet& city)
{
    std::vector<std::array<float, 4>> list;
    list.reserve(city.kinds.size());
    for (const CityKind& k : city.kinds)
        list.push_back(
            {float(k.firstBuilding), float(k.buildingCount), k.base, k.noRaster ? -1.0f : float(k.rasterSlice)});
    return list;
}

std::vector<std::array<float, 4>> cityKindMapList(const CitySet& city)
{
    const auto byteOf = [](const std::vector<uint8_t>& bytes, size_t t) { return t < bytes.size() ? bytes[t] : 0; };
    std::vector<std::array<float, 4>> list;
    list.reserve(city.kindMap.size());
    for (size_t t = 0; t < city.kindMap.size(); ++t) {
        const int32_t index = city.kindMap[t];
        std::array<float, 4> entry = {float(index), 0, 0, 0};
        if (index >= 0 && size_t(index) < city.kinds.size()) {
            const CityKind& kind = city.kinds[size_t(index)];
            if (kind.landmark)
                entry[1] = 1;
            else if (byteOf(city.replaced, t) != 0)
                entry[1] = float(byteOf(city.replaced, t) + 8);
            else if (byteOf(city.kindMaterial, t) != 0)
                entry[1] = float(byteOf(city.kindMaterial, t) + 1);
            entry[2] = float(kind.firstRoad);
            entry[3] = float(kind.roadCount);
        }
        list.push_back(entry);
    }
    return list;
}

std::vector<std::array<float, 4>> cityRoadList(const CitySet& city)
{
    std::vector<std::array<float, 4>> list;
    list.reserve(city.roads.size() * 2);
    for (const CityRoad& r : city.roads) {
        list.push_back({r.x0, r.z0, r.x1, r.z1});
        list.push_back({r.width, r.deck ? 1.0f : 0.0f, r.singleLane ? 0.0f : float(r.lanes), r.laneWidth});
    }
    return list;
}

std::vector<float> cityCellKindList(const CitySet& city, std::span<const uint16_t> cellKinds)
{
    const std::vector<std::array<float, 4>> kinds = cityKindList(city);
    const std::vector<std::array<float, 4>> map = cityKindMapList(city);
    // A kind's first building and raster slice; (0, 0) past the list.
    const auto look = [&](int64_t k) {
        return k >= 0 && size_t(k) < kinds.size() ? std::array<float, 2>{kinds[size_t(k)][0], kinds[size_t(k)][3]}
                                                  : std::array<float, 2>{0, 0};
    };
    std::vector<float> list(city.cellKind.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t k = city.cellKind[i];
        if (k < 0)
            continue;
        list[i] = float(k + 1);
        const uint16_t title = i < cellKinds.size() ? cellKinds[i] : 0;
        if (title == 0 || map.empty())
            continue;
        const int32_t mapped = int32_t(map[title < map.size() ? title : 0][0]);
        if (mapped >= 0 && look(mapped) == look(k))
            list[i] = 0; // the cell draws as its title kind
    }
    return list;
}

void uploadCity(const LoadedGround& ground, CityUpload& upload)
{
    upload = CityUpload();
    const CitySet* city = ground.city;
    if (city == nullptr || !city->loaded) {
        if (ground.meadow != nullptr && !ground.meadow->colour.empty())
            appendGroundTextures(ground, upload);
        return;
    }
    if (city->buildings.empty() || city->kinds.empty())
        return;

    if (!city->vehicles.empty())
        // Three float4 a vehicle: its record's twelve floats in order.
        upload.buffers.push_back(makeCityBuffer(7, city->vehicles.data(), city->vehicles.size() * 3, 16,
                                                "the traffic's buffer was refused"));
    if (!city->roads.empty())
        upload.buffers.push_back(listBuffer(8, cityRoadList(*city), "the roads' buffer was refused"));
    static const CityRoadNet kNoNet;
    const CityRoadNet& net = ground.roadNet != nullptr ? *ground.roadNet : kNoNet;
    const char* designed = "the designed city's buffers were refused";
    upload.buffers.push_back(makeCityBuffer(10, net.pieces.data(), net.pieces.size() / 4, 16, designed));
    upload.buffers.push_back(makeCityBuffer(11, net.cellRanges.data(), net.cellRanges.size() / 2, 8, designed));
    upload.buffers.push_back(listBuffer(12, net.cellPieces, designed));
    upload.buffers.push_back(listBuffer(13, cityCellKindList(*city, ground.cellKinds), designed));
    if (ground.structures != nullptr) {
        if (ground.structures->mesh.vertices.size() >= kStructVertexFloats) {
            StructSharedMesh shared = shareStructVertices(ground.structures->mesh.vertices);
            upload.buffers.push_back(makeCityBuffer(14, shared.vertices.data(), shared.vertices.size() / 4, 16,
                                                    "the structures' buffer was refused"));
            upload.structureIndices = std::move(shared.indices);
        }
        const TrenchBuffer& trench = ground.structures->trench;
        if (trench.size() * 16 >= 48)
            upload.buffers.push_back(listBuffer(15, trench, "the cuts' buffer was refused"));
    }
    const char* cityBuffers = "the city's buffers were refused";
    upload.buffers.push_back(listBuffer(0, buildingList(*city), cityBuffers));
    upload.buffers.push_back(listBuffer(1, cityKindList(*city), cityBuffers));
    upload.buffers.push_back(listBuffer(2, cityKindMapList(*city), cityBuffers));
    packGroundRaster(*city, upload);
    appendGroundTextures(ground, upload);
}

void cityDrawReadiness(CityReadiness& readiness, bool groundUploaded, bool cityShadersReady, bool structureShadersReady,
                       bool structureVerticesUploaded, bool cityUploaded, const std::string& shaderProblem,
                       const std::string& uploadProblem)
{
    if (!groundUploaded) {
        readiness.ready = false;
        readiness.reason = "the ground is not uploaded yet";
        return;
    }
    std::string reason;
    bool say = false;
    if (!cityShadersReady) {
        reason = shaderProblem.empty() ? "the city's shaders are missing" : shaderProblem;
        say = true;
    } else if (structureVerticesUploaded && !structureShadersReady) {
        reason = shaderProblem.empty() ? "the structures' shaders are missing" : shaderProblem;
        say = true;
    } else if (!cityUploaded) {
        reason = uploadProblem.empty() ? "the folder's city has no buildings to upload" : uploadProblem;
        say = !uploadProblem.empty();
    }
    readiness.ready = reason.empty();
    if (reason.empty())
        return;
    readiness.reason = reason;
    if (say && !readiness.problemSaid && readiness.sayProblems) {
        readiness.problemSaid = true;
        readiness.saidProblem = reason;
    }
}

CityQuadIndices cityQuadIndices()
{
    using Face = std::array<uint16_t, 4>;
    const auto face = [](std::vector<uint16_t>& list, const Face& c) {
        for (size_t corner : {0, 1, 3, 0, 3, 2})
            list.push_back(c[corner]);
    };
    // A box's four sides (its feet from `feet`, its tops four on) and its top.
    const auto box = [&face](std::vector<uint16_t>& list, uint16_t feet) {
        for (uint16_t k = 0; k < 4; ++k) {
            const uint16_t next = (k + 1) % 4;
            face(list, {uint16_t(feet + k), uint16_t(feet + next), uint16_t(feet + 4 + k), uint16_t(feet + 4 + next)});
        }
        face(list, {uint16_t(feet + 4), uint16_t(feet + 5), uint16_t(feet + 7), uint16_t(feet + 6)});
    };
    CityQuadIndices indices;
    std::vector<uint16_t> walls, parapets;
    for (uint16_t k = 0; k < 4; ++k) {
        const uint16_t next = (k + 1) % 4;
        face(walls, {k, next, uint16_t(4 + k), uint16_t(4 + next)});
        face(parapets, {uint16_t(4 + k), uint16_t(4 + next), uint16_t(8 + k), uint16_t(8 + next)});
    }
    // Each inner face leads with its inner top, whose normal faces into the roof.
    for (uint16_t k = 0; k < 4; ++k) {
        const uint16_t next = (k + 1) % 4;
        face(parapets, {uint16_t(8 + k), uint16_t(12 + k), uint16_t(8 + next), uint16_t(12 + next)});
    }
    std::vector<uint16_t> roof;
    face(roof, {12, 13, 15, 14});
    indices.building = walls;
    indices.building.insert(indices.building.end(), parapets.begin(), parapets.end());
    indices.building.insert(indices.building.end(), roof.begin(), roof.end());
    box(indices.building, 16);
    box(indices.building, 24);
    // The short form's top lies over the walls' tops, whose normals face up: eight corners.
    indices.shortBuilding = walls;
    face(indices.shortBuilding, {4, 5, 7, 6});
    box(indices.vehicle, 0);
    box(indices.vehicle, 8);
    return indices;
}

} // namespace qv
