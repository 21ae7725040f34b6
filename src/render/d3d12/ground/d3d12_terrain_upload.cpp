// The built ground put on the device into the ground renderer's slots: its height, cover,
// colour, page, palette, kind, canopy, forest, bare ground and water pictures, the layers
// laid over it and its triangle, building and placement lists, staged on workers (the
// designed city's parts on one more) and then recorded in that order, the city's before the
// forest's placements. A refusal stops the upload with the part's message, and the ground is
// not on the device until a later upload succeeds; the city's refusal stops only the city.
// Every upload starts the stand capture again, for the new ground.
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_ground_layer_parts.h"
#include "render/pass_prep/fitted_list.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace qv {

namespace {

constexpr uint32_t kUploadPageSide = 256;
constexpr uint32_t kUploadCanopySide = 256;

double msSince(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

bool D3D12Terrain::uploadParts(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& state, D3D12MipChain& chain,
                               const TerrainStage& stage, std::string& error)
{
    onDevice_ = false;
    const auto refuse = [&] {
        upload_.reason = error;
        return false;
    };
    if (!stage.ground || !stage.ground->built || !stage.set) {
        error = "no built ground to upload";
        return refuse();
    }
    const TerrainGround& ground = *stage.ground;
    const TerrainSet& set = *stage.set;
    for (D3D12Texture& slot : slots_)
        slot.reset();
    stands_.restart();
    makeStandGround(set, ground, standGround_);
    buildings_.count = 0;
    buildings_.vertexCount = 0;
    buildings_.structureKindsFrom = 0;
    upload_.lookText.clear();
    const auto started = std::chrono::steady_clock::now();
    // What the parts are staged from lives until every task has finished.
    const std::vector<uint16_t> heights = fitted(ground.heights, size_t(ground.heightsAcross) * ground.heightsDown);
    const size_t texels = size_t(ground.texelsAcross) * ground.texelsDown;
    const std::vector<uint8_t> cover = fitted(ground.cover, texels);
    const std::vector<uint32_t> colour = fitted(ground.colour, texels);
    const uint32_t pageLayers = uint32_t(set.pages.size());
    const std::vector<uint8_t> pages = fitted(set.page_texels, size_t(pageLayers) * kUploadPageSide * kUploadPageSide);
    const uint32_t paletteRows = uint32_t(set.palettes.size() / 16);
    std::vector<uint32_t> palette(size_t(paletteRows) * 16);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = paletteTexel(set.palettes[i]);
    const std::vector<uint16_t> kinds = fitted(ground.cellKinds, size_t(set.grid_width) * set.grid_height);
    const size_t canopyBytes = size_t(ground.canopyKinds) * kUploadCanopySide * kUploadCanopySide * 4;
    const std::vector<uint8_t> canopyShape = fitted(ground.canopyShape, canopyBytes);
    const std::vector<uint8_t> canopyColour = fitted(ground.canopyColour, canopyBytes);
    const std::vector<uint8_t> forestMap = fitted(ground.forestMap,
                                                  size_t(ground.forestAcross) * ground.forestDown * 4);
    const GroundWater& water = stage.water;
    const bool hasWater = water.waterNodes > 0 && !water.fields.empty();
    const std::vector<uint8_t> fields = hasWater ? fitted(water.fields, size_t(water.nodesAcross) * water.nodesDown * 4)
                                                 : std::vector<uint8_t>{};

    GroundLayerSources sources;
    GroundPartQueue queue(gpu);
    queue.queueTexturePart(GroundSlot::Height, ground.heightsAcross, ground.heightsDown, heights.data(),
                           ground.heightsAcross * 2);
    queue.queueTexturePart(GroundSlot::Cover, ground.texelsAcross, ground.texelsDown, cover.data(),
                           ground.texelsAcross);
    queue.queueTexturePart(GroundSlot::Colour, ground.texelsAcross, ground.texelsDown, colour.data(),
                           ground.texelsAcross * 4);
    if (pageLayers > 0)
        queue.queueTexturePart(GroundSlot::Pages, kUploadPageSide, kUploadPageSide, pages.data(), kUploadPageSide,
                               int32_t(pageLayers), uint64_t(kUploadPageSide) * kUploadPageSide);
    if (paletteRows > 0)
        queue.queueTexturePart(GroundSlot::Palette, 16, paletteRows, palette.data(), 64);
    queue.queueTexturePart(GroundSlot::Kinds, set.grid_width, set.grid_height, kinds.data(), set.grid_width * 2);
    if (ground.canopyKinds > 0) {
        const uint64_t slice = uint64_t(kUploadCanopySide) * kUploadCanopySide * 4;
        queue.queueTexturePart(GroundSlot::Canopy, kUploadCanopySide, kUploadCanopySide, canopyShape.data(),
                               kUploadCanopySide * 4, int32_t(ground.canopyKinds), slice);
        queue.queueTexturePart(GroundSlot::CanopyAlbedo, kUploadCanopySide, kUploadCanopySide, canopyColour.data(),
                               kUploadCanopySide * 4, int32_t(ground.canopyKinds), slice);
    }
    if (!forestMap.empty())
        queue.queueTexturePart(GroundSlot::Density, ground.forestAcross, ground.forestDown, forestMap.data(),
                               ground.forestAcross * 4);
    queueBareParts(queue, ground, stage.look.get(), sources, upload_.lookText);
    if (hasWater)
        queue.queueTexturePart(GroundSlot::Water, water.nodesAcross, water.nodesDown, fields.data(),
                               water.nodesAcross * 4);
    queue.queueBufferPart(GroundSlot::Triangles, [&ground] { return ground.kindTriangles; });
    queueLandUseParts(queue, ground, stage.layers, sources);
    queue.queueBufferPart(GroundSlot::KindTriangles, [&ground] { return wordsOfRecords<float>(ground.kindSummary); });
    if (!ground.buildingVertices.empty()) {
        queue.queueBufferPart(GroundSlot::BuildingVertices, [&ground] { return ground.buildingVertices; });
        queue.queueBufferPart(GroundSlot::BuildingKinds,
                              [&ground] { return wordsOfRecords<float>(ground.buildingKinds); });
    }
    if (!ground.placements.empty()) {
        queue.queueBufferPart(GroundSlot::ForestClusters,
                              [&ground] { return wordsOfRecords<float>(ground.placements); });
        queue.queueBufferPart(GroundSlot::ForestKinds,
                              [&ground] { return wordsOfRecords<float>(ground.placementKinds); });
    }
    // The city is staged by one more task, from the same published ground.
    D3D12CityStaging staging;
    std::future<void> cityTask = std::async(std::launch::async, [&gpu, &stage, &staging] {
        const auto cityStarted = std::chrono::steady_clock::now();
        gpu.stageCity(loadedGroundOf(stage), staging.upload, staging.buffers, staging.textures);
        staging.ms = msSince(cityStarted, std::chrono::steady_clock::now());
    });
    queue.waitAll();
    cityTask.wait();
    const auto staged = std::chrono::steady_clock::now();
    // Once the first batch is recorded: the buildings counted, then the city, whose refusal
    // does not stop the ground's upload; the forest's placements follow.
    bool firstBatchDone = false;
    const auto afterFirstBatch = [&] {
        firstBatchDone = true;
        if (!ground.buildingVertices.empty()) {
            buildings_.count = uint32_t(ground.buildingVertices.size() / 12);
            buildings_.vertexCount = uint32_t(ground.mostBuildingVertices);
        }
        city_.recordParts(gpu, staging);
    };
    double longest = staging.ms;
    double work = staging.ms;
    for (GroundPart& part : queue.parts()) {
        longest = std::max(longest, part.stagingMs);
        work += part.stagingMs;
        const bool placements = part.target == GroundSlot::ForestClusters || part.target == GroundSlot::ForestKinds;
        if (placements && !firstBatchDone)
            afterFirstBatch();
        if (!recordGroundPart(gpu, pipelines, state, chain, part, slots_[size_t(part.target)], error))
            return refuse();
    }
    if (!firstBatchDone)
        afterFirstBatch();
    const auto recorded = std::chrono::steady_clock::now();
    upload_.line = groundUploadLine(queue.parts().size() + 1, msSince(started, staged), longest, staging.ms, work,
                                    msSince(staged, recorded));
    upload_.groundWidth = ground.heightsAcross;
    upload_.groundHeight = ground.heightsDown;
    upload_.colourWidth = ground.texelsAcross;
    upload_.colourHeight = ground.texelsDown;
    upload_.pageCount = pageLayers;
    ++uploads_;
    onDevice_ = true;
    error.clear();
    upload_.reason.clear();
    return true;
}

} // namespace qv
