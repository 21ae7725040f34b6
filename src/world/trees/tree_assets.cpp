#include "world/trees/tree_assets.h"

#include "base/fnv64.h"
#include "world/trees/tree_caches.h"

namespace qv {

uint64_t TreeAssets::cacheKey(const std::vector<uint32_t>& branches) const
{
    Fnv64 hash;
    for (uint32_t l = 0; l < kTreeLevels; ++l) {
        const size_t count = size_t(models) * modelVertices[l];
        if (count == 0 || baseVertex[l] + count > vertices.size())
            continue;
        hash.bytes(reinterpret_cast<const uint8_t*>(&vertices[baseVertex[l]]), count * sizeof(TreeVertex));
    }
    for (const std::vector<uint16_t>& list : levelIndices)
        hash.bytes(reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(uint16_t));
    hash.bytes(reinterpret_cast<const uint8_t*>(branches.data()), branches.size() * sizeof(uint32_t));
    for (const TreeSpecies& species : kTreeSpecies)
        hash.f32(species.crownRadius);
    return hash.value;
}

TreeAssets makeTreeAssets(const std::filesystem::path& cacheFolder, const std::vector<std::filesystem::path>& folders,
                          bool fallbackSearch)
{
    TreeAssets assets;
    buildTreeModels(assets);

    for (const std::filesystem::path& folder : folders) {
        if (readRawTexels(folder / "forest_branches.rgba", kBranchesSide, assets.branchesTexels)) {
            assets.branchesPath = (folder / "forest_branches.rgba").string();
            break;
        }
    }
    if (assets.branchesTexels.empty())
        makeDefaultBranches(kBranchesSide, assets.branchesTexels);
    bool bark = false;
    for (const std::filesystem::path& folder : folders) {
        if ((bark = readRawTexels(folder / "forest_bark.rgba", kBarkSide, assets.barkTexels)))
            break;
    }
    if (!bark)
        assets.barkTexels.assign(size_t(kBarkSide) * kBarkSide, kBarkColour);

    // The bakes depend only on the models, the leaves' picture and the crowns' radii: cached
    // under their key, then looked for where earlier builds of the program left them.
    assets.key = assets.cacheKey(assets.branchesTexels);
    const std::filesystem::path impostorPath = cacheFolder / impostorCacheName(assets.key);
    const std::filesystem::path lightingPath = cacheFolder / lightingCacheName(assets.key);
    // Without a cache folder (empty) nothing is read from it or written to it.
    const bool cached = !cacheFolder.empty();
    bool impostors = cached && impostorCacheFile(impostorPath, assets.key, assets.impostors, false);
    bool lighting = cached && lightingCacheFile(lightingPath, assets.key, assets.lighting, false);
    std::vector<std::filesystem::path> fallbacks = folders;
    if (fallbackSearch)
        fallbacks.insert(fallbacks.end(), {"build", "../build", "."});
    for (const std::filesystem::path& folder : fallbacks) {
        if (!impostors)
            impostors = impostorCacheFile(folder / "forest-impostors.cache", assets.key, assets.impostors, false);
        if (!lighting)
            lighting = lightingCacheFile(folder / "forest-light.cache", assets.key, assets.lighting, false);
    }
    if (!impostors) {
        bakeImpostors(assets, assets.branchesTexels, kBranchesSide, assets.impostors, kImpostorSide);
        assets.impostorsBaked = true;
        if (cached && !writeThroughTemp(impostorPath, assets.key, assets.impostors, impostorCacheFile))
            assets.status += "impostor cache write failed; ";
    }
    if (!lighting) {
        assets.bakeLighting(assets.branchesTexels, kBranchesSide, assets.lighting);
        assets.lightingBaked = true;
        if (cached && !writeThroughTemp(lightingPath, assets.key, assets.lighting, lightingCacheFile))
            assets.status += "lighting cache write failed; ";
    }
    assets.status += impostors ? "impostors loaded, " : "impostors baked, ";
    assets.status += lighting ? "lighting loaded" : "lighting baked";
    return assets;
}

} // namespace qv
