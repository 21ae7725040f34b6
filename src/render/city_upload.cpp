#include "render/city_upload.h"

#include "render/city_design/city_design_result.h"
#include "render/city_design/city_set.h"
#include "render/city_structures/city_struct_result.h"
#include "render/terrain/ground_meadow.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kGroundRasterSide = 16384; // the widest ground raster texture

constexpr uint32_t kCarsSlot = 7, kRoadsSlot = 8, kNetSegSlot = 10, kNetBinSlot = 11, kNetIdxSlot = 12;
constexpr uint32_t kCellKindSlot = 13, kStructSlot = 14, kTrenchSlot = 15, kBuildingsSlot = 0, kKindsSlot = 1;
constexpr uint32_t kKindMapSlot = 2, kGroundSlot = 4, kOpenSlot = 5, kMeadowSlot = 6, kUrbanSlot = 9;

template <class T>
CityUpload::Buffer listBuffer(uint32_t slot, const std::vector<T>& list, uint32_t stride, const char* message)
{
    return makeCityBuffer(slot, list.data(), list.size() * sizeof(T) / stride, stride, message);
}

// A one-level texture of a field, only when the field holds every texel it claims.
void appendField(CityUpload& upload, uint32_t slot, const std::vector<uint8_t>* bytes, uint32_t width, uint32_t height,
                 int32_t texelSize, const char* message)
{
    if (!bytes || bytes->empty() || width == 0 || height == 0 ||
        bytes->size() < uint64_t(width) * height * uint32_t(texelSize))
        return;
    upload.textures.push_back(
        {slot, width, height, texelSize, {bytes->data()}, {width * uint32_t(texelSize)}, message});
}

// The kinds' ground rasters side by side in squares of ground_res texels, two channels each.
CityUpload::Texture groundRaster(const CitySet& city, std::vector<uint8_t>& raster)
{
    const uint32_t n = city.ground_res;
    const uint32_t slices = std::max(city.rasterCount, 1u);
    uint32_t square = 1;
    while (square * square < slices)
        ++square;
    const uint32_t columns = std::max(std::min(kGroundRasterSide / std::max(n, 1u), square), 1u);
    const uint32_t width = n * columns;
    const uint32_t height = n * ((slices + columns - 1) / columns);
    raster.assign(size_t(width) * height * 2, 0);
    const size_t plane = size_t(n) * n;
    for (uint32_t s = 0; s < slices && city.rasters.size() >= 2 * plane * (s + 1); ++s) {
        const uint8_t* classes = city.rasters.data() + 2 * plane * s;
        const uint8_t* second = classes + plane;
        const size_t x0 = size_t(s % columns) * n, y0 = size_t(s / columns) * n;
        for (uint32_t v = 0; v < n; ++v)
            for (uint32_t u = 0; u < n; ++u) {
                uint8_t* texel = raster.data() + ((y0 + v) * width + x0 + u) * 2;
                texel[0] = classes[u + size_t(v) * n];
                texel[1] = second[u + size_t(v) * n];
            }
    }
    return {kGroundSlot,
            width,
            height,
            2,
            {raster.data()},
            {width * 2},
            "the city's ground raster was refused (" + std::to_string(width) + " x " + std::to_string(height) + ")"};
}

// A kind's (first building, raster slice) as cKinds holds them; (0, 0) past the list.
std::array<float, 2> kindKey(const std::vector<std::array<float, 4>>& kinds, size_t k)
{
    return k < kinds.size() ? std::array<float, 2>{kinds[k][0], kinds[k][3]} : std::array<float, 2>{0, 0};
}

uint8_t byteAt(const std::vector<uint8_t>& bytes, size_t i)
{
    return i < bytes.size() ? bytes[i] : 0;
}

} // namespace

CityUpload::Buffer makeCityBuffer(uint32_t slot, const void* source, size_t count, uint32_t stride, const char* message)
{
    CityUpload::Buffer buffer{slot, std::vector<uint8_t>(size_t(stride) * std::max<size_t>(count, 1), 0), stride,
                              message};
    if (count > 0)
        std::memcpy(buffer.bytes.data(), source, count * stride);
    return buffer;
}

std::vector<std::array<float, 4>> cityKindList(const CitySet& city)
{
    std::vector<std::array<float, 4>> list;
    list.reserve(city.kinds.size());
    for (const CityKind& kind : city.kinds)
        list.push_back({float(kind.firstBuilding), float(kind.buildingCount), kind.base,
                        kind.noRaster ? -1.0f : float(kind.rasterSlice)});
    return list;
}

std::vector<std::array<float, 4>> cityKindMapList(const CitySet& city)
{
    std::vector<std::array<float, 4>> list;
    list.reserve(city.kindMap.size());
    for (size_t t = 0; t < city.kindMap.size(); ++t) {
        const int32_t k = city.kindMap[t];
        std::array<float, 4> entry{float(k), 0, 0, 0};
        // A map entry past the kinds names no kind.
        if (k >= 0 && size_t(k) < city.kinds.size()) {
            const CityKind& kind = city.kinds[size_t(k)];
            const uint8_t replaced = byteAt(city.replaced, t), material = byteAt(city.kindMaterial, t);
            entry[1] = kind.landmark ? 1.0f : replaced ? float(replaced + 8) : material ? float(material + 1) : 0.0f;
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
    for (const CityRoad& road : city.roads) {
        list.push_back({road.x0, road.z0, road.x1, road.z1});
        list.push_back(
            {road.width, road.deck ? 1.0f : 0.0f, road.singleLane ? 0.0f : float(road.lanes), road.laneWidth});
    }
    return list;
}

std::vector<float> cityCellKindList(const CitySet& city, const std::vector<uint16_t>* titleKinds)
{
    const std::vector<std::array<float, 4>> kinds = cityKindList(city);
    std::vector<float> list(city.cellKind.size(), 0.0f);
    for (size_t i = 0; i < city.cellKind.size(); ++i) {
        const int32_t k = city.cellKind[i];
        if (k < 0)
            continue;
        list[i] = float(k + 1);
        const uint16_t title = titleKinds && i < titleKinds->size() ? (*titleKinds)[i] : 0;
        if (title == 0)
            continue;
        // The cell draws as its title kind when that kind stands for the same buildings and raster.
        const int32_t mapped = title < city.kindMap.size() ? city.kindMap[title] : 0;
        if (mapped >= 0 && kindKey(kinds, size_t(mapped)) == kindKey(kinds, size_t(k)))
            list[i] = 0.0f;
    }
    return list;
}

void appendGroundTextures(const LoadedGround& ground, CityUpload& upload)
{
    appendField(upload, kOpenSlot, ground.town.bytes, ground.town.width, ground.town.height, 1,
                "the town's buffer was refused");
    if (!ground.meadow)
        return;
    const GroundMeadow& meadow = *ground.meadow;
    appendField(upload, kUrbanSlot, &meadow.urban, meadow.zoneAcross, meadow.zoneDown, 2,
                "the city edge's field was refused");
    uint32_t w = meadow.colourAcross, h = meadow.colourDown;
    if (meadow.colour.empty() || w == 0 || h == 0 || meadow.colour.size() < uint64_t(w) * h * 4)
        return;
    CityUpload::Texture picture{kMeadowSlot, w, h, 4, {meadow.colour.data()}, {w * 4}, "the meadow was refused"};
    // The prepared levels follow while each holds its whole picture.
    for (const std::vector<uint8_t>& mip : meadow.mips) {
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
        if (mip.size() < uint64_t(w) * h * 4)
            break;
        picture.levels.push_back(mip.data());
        picture.rowPitches.push_back(w * 4);
    }
    upload.textures.push_back(std::move(picture));
}

void uploadCity(const LoadedGround& ground, CityUpload& upload)
{
    upload = {};
    if (!ground.city || !ground.city->loaded) {
        if (ground.meadow && !ground.meadow->colour.empty())
            appendGroundTextures(ground, upload);
        return;
    }
    const CitySet& city = *ground.city;
    if (city.buildings.empty() || city.kinds.empty())
        return;
    std::vector<CityUpload::Buffer>& buffers = upload.buffers;
    if (!city.vehicles.empty())
        buffers.push_back(listBuffer(kCarsSlot, city.vehicles, 16, "the traffic's buffer was refused"));
    if (!city.roads.empty())
        buffers.push_back(listBuffer(kRoadsSlot, cityRoadList(city), 16, "the roads' buffer was refused"));
    static const std::vector<float> noFloats;
    static const std::vector<uint32_t> noWords;
    const CityRoadNet* net = ground.design ? &ground.design->roadNet : nullptr;
    constexpr const char* designed = "the designed city's buffers were refused";
    buffers.push_back(listBuffer(kNetSegSlot, net ? net->pieces : noFloats, 16, designed));
    buffers.push_back(listBuffer(kNetBinSlot, net ? net->cellRanges : noWords, 8, designed));
    buffers.push_back(listBuffer(kNetIdxSlot, net ? net->cellPieces : noWords, 4, designed));
    buffers.push_back(listBuffer(kCellKindSlot, cityCellKindList(city, ground.titleKinds), 4, designed));
    if (ground.structures) {
        const std::vector<float>& vertices = ground.structures->mesh.vertices;
        if (vertices.size() >= kStructVertexFloats) {
            buffers.push_back(listBuffer(kStructSlot, vertices, 16, "the structures' buffer was refused"));
            upload.structureVertices = uint32_t(vertices.size() / kStructVertexFloats);
        }
        if (ground.structures->trench.size() * 16 >= 48)
            buffers.push_back(listBuffer(kTrenchSlot, ground.structures->trench, 16, "the cuts' buffer was refused"));
    }
    std::vector<std::array<float, 4>> records;
    records.reserve(city.buildings.size() * 3);
    for (const CityBuilding& b : city.buildings) {
        records.push_back({b.x, b.z, b.halfWidth, b.halfDepth});
        records.push_back({b.axisX, b.axisZ, b.rank, float(b.style)});
        records.push_back({b.colour[0], b.colour[1], b.colour[2], b.height});
    }
    buffers.push_back(listBuffer(kBuildingsSlot, records, 16, "the city's buffers were refused"));
    buffers.push_back(listBuffer(kKindsSlot, cityKindList(city), 16, "the city's buffers were refused"));
    buffers.push_back(listBuffer(kKindMapSlot, cityKindMapList(city), 16, "the city's buffers were refused"));
    upload.textures.push_back(groundRaster(city, upload.raster));
    appendGroundTextures(ground, upload);
}

void cityDrawReadiness(CityReadiness& record, bool groundUploaded, bool cityShadersReady, bool structureShadersReady,
                       uint32_t structureVertices, bool cityUploaded, const std::string& shaderProblem,
                       const std::string& uploadProblem)
{
    if (!groundUploaded) {
        record.ready = false;
        record.reason = "the ground is not uploaded yet";
        return;
    }
    std::string reason;
    bool worthSaying = false;
    if (!cityShadersReady) {
        reason = shaderProblem.empty() ? "the city's shaders are missing" : shaderProblem;
        worthSaying = true;
    } else if (structureVertices > 0 && !structureShadersReady) {
        reason = shaderProblem.empty() ? "the structures' shaders are missing" : shaderProblem;
        worthSaying = true;
    } else if (!cityUploaded) {
        reason = uploadProblem.empty() ? "the folder's city has no buildings to upload" : uploadProblem;
        worthSaying = !uploadProblem.empty();
    }
    record.ready = reason.empty();
    if (reason.empty())
        return;
    record.reason = reason;
    if (worthSaying && !record.said && record.sayProblems) {
        record.said = true;
        record.saidProblem = reason;
    }
}

std::array<std::vector<uint16_t>, 3> cityQuadIndices()
{
    const auto quads = [](std::initializer_list<uint16_t> bases) {
        std::vector<uint16_t> indices;
        for (uint16_t b : bases)
            indices.insert(indices.end(),
                           {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)});
        return indices;
    };
    const auto run = [&](uint16_t count) {
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < count; ++q) {
            const std::vector<uint16_t> quad = quads({uint16_t(q * 4)});
            indices.insert(indices.end(), quad.begin(), quad.end());
        }
        return indices;
    };
    return {run(23), quads({0, 4, 8, 12, 48, 92}), run(10)};
}

} // namespace qv
