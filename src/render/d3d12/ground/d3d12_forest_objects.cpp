#include "render/d3d12/ground/d3d12_forest_objects.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "world/trees/tree_assets.h"

#include <numeric>

namespace qv {

namespace {

// A device buffer of the bytes, written through the ring; false with the device's words.
bool bufferOf(D3D12Gpu& gpu, D3D12Texture& buffer, const void* bytes, uint64_t size, uint32_t stride,
              std::string& error)
{
    if (!gpu.createGpuBuffer(buffer, size, stride, false, &error))
        return false;
    if (!gpu.updateBuffer(buffer, 0, bytes, size)) {
        error = "the buffer could not be written";
        return false;
    }
    return true;
}

bool fail(std::string& error, const char* step, const std::string& words)
{
    error = step + words;
    return false;
}

} // namespace

std::array<float, 24> forestSpeciesTable()
{
    std::array<float, 24> table{};
    for (size_t i = 0; i < kTreeSpecies.size(); ++i) {
        const TreeSpecies& s = kTreeSpecies[i];
        float* row = &table[i * 8];
        row[0] = s.crownRadius;
        row[1] = s.heightFactor;
        row[2] = s.conifer ? 1.0f : 0.0f;
        row[3] = s.lastValue;
        row[4] = s.tint[0];
        row[5] = s.tint[1];
        row[6] = s.tint[2];
    }
    return table;
}

bool D3D12ForestObjects::createForestObjects(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                             D3D12MipChain& chain, const TreeAssets& assets, std::string& error)
{
    std::string words;
    info = forestMeshInfo(assets);
    rayModels = std::make_shared<const SoftTreeModels>(softTreeModels(assets));
    std::vector<uint32_t> packed;
    packForestVertices(assets, packed);
    if (!bufferOf(gpu, mesh, packed.data(), (packed.size() * 4) & ~uint64_t(15), 16, words))
        return fail(error, "the cluster meshes were refused: ", words);

    for (size_t i = 0; i < 2; ++i) {
        uint32_t count = 0;
        if (!uploadIndexList(gpu, words, indices[i], assets.levelIndices[i * 2], count))
            return fail(error, "the cluster meshes' indices were refused: ", words);
        indexBytes[i] = count * 2;
    }

    const std::vector<uint32_t> cards = flatCardList(info, assets.levelIndices[2], kBuckets[3]);
    if (!cards.empty()) {
        if (!bufferOf(gpu, cardIndices, cards.data(), cards.size() * 4, 0, words))
            return fail(error, "the cards' flat indices were refused: ", words);
        gpu.transition(cardIndices, d3d12_state::vertexIndexInput);
    }

    const std::array<float, 24> table = forestSpeciesTable();
    if (!bufferOf(gpu, species, table.data(), sizeof table, 16, words))
        return fail(error, "the species table was refused: ", words);

    if (!chain.makeSquareArray(gpu, pipelines, drawState, leaf, kBranchesSide, 1, DXGI_FORMAT_B8G8R8A8_UNORM,
                               assets.branchesTexels.data(), 0, words))
        return fail(error, "the leaf atlas was refused: ", words);
    if (!chain.makeSquareArray(gpu, pipelines, drawState, bark, kBarkSide, 1, DXGI_FORMAT_B8G8R8A8_UNORM,
                               assets.barkTexels.data(), 0, words))
        return fail(error, "the bark was refused: ", words);
    leafPath = assets.branchesPath;
    const uint32_t frames = assets.impostors.frames;
    constexpr size_t kFrameTexels = size_t(kImpostorSide) * kImpostorSide;
    if (!chain.makeSquareArray(gpu, pipelines, drawState, bakedColour, kImpostorSide, frames,
                               DXGI_FORMAT_B8G8R8A8_UNORM, assets.impostors.colourTexels.data(), kFrameTexels, words) ||
        !chain.makeSquareArray(gpu, pipelines, drawState, bakedNormal, kImpostorSide, frames,
                               DXGI_FORMAT_R8G8B8A8_UNORM, assets.impostors.normalTexels.data(), kFrameTexels, words))
        return fail(error, "the trees' baked views were refused: ", words);

    const std::vector<uint32_t>* planes[2] = {&assets.lighting.planeA, &assets.lighting.planeB};
    for (size_t i = 0; i < 2; ++i) {
        D3D12TextureDesc desc;
        desc.width = kLightX;
        desc.height = kLightY;
        desc.volume = true;
        desc.volumeDepth = kLightZ * assets.lighting.models;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.shaderView = true;
        if (!gpu.createCommittedTexture(desc, lighting[i], &words))
            return fail(error, "the trees' lighting was refused: ", words);
        const void* data[1] = {planes[i]->data()};
        const uint32_t rowPitch = kLightX * 4;
        const uint64_t slicePitch = uint64_t(rowPitch) * kLightY;
        if (planes[i]->size() < size_t(kLightX) * kLightY * desc.volumeDepth ||
            !gpu.uploadMips(lighting[i], data, &rowPitch, 1, &slicePitch))
            return fail(error, "the trees' lighting was not uploaded", "");
    }

    const uint64_t trees = std::accumulate(kBuckets.begin(), kBuckets.end(), uint64_t(0));
    // The far cards' list follows the buckets, four places to a 16-byte row.
    const uint64_t listRows = (uint64_t(kBuckets[3]) + 3) / 4;
    if (!gpu.createGpuBuffer(culled, trees * 64 + listRows * 16, 16, true, &words) ||
        !gpu.createGpuBuffer(counters, 128, 0, true, &words) ||
        !gpu.createGpuBuffer(arguments, uint64_t(kArgumentRows) * 20, 0, true, &words) ||
        !gpu.createGpuBuffer(farCores, uint64_t(frames) * bakedColour.mipLevels * 256, 0, true, &words))
        return fail(error, "the forest's cull buffers were refused: ", words);
    farCoresMade = false;
    for (D3D12HostBuffer& readback : countReadbacks) {
        readback = gpu.createReadbackBuffer(128, &words);
        if (!readback.resource)
            return fail(error, "the forest's count readback was refused: ", words);
    }
    slots = forestArgSlots(info, cardIndices.resource ? kBuckets[3] : 0);
    return true;
}

} // namespace qv
