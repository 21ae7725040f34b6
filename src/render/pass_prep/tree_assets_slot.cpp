#include "render/pass_prep/tree_assets_slot.h"

#include "world/bake/cache_folder.h"

#include <chrono>
#include <exception>

namespace qv {

TreeAssets loadTreeAssets()
{
    return makeTreeAssets(cacheFolderOrNone("forest-cache", "forest"), {"assets", "../assets"}, true);
}

bool pollTreeAssets(TreeAssetsSlot& slot, const std::function<TreeAssets()>& buildAssets)
{
    if (slot.ready)
        return true;
    if (!slot.build.valid()) {
        if (!slot.failed)
            slot.build = std::async(std::launch::async, buildAssets);
        return false;
    }
    if (slot.build.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    try {
        slot.assets = slot.build.get();
    } catch (const std::exception& e) {
        slot.failed = true;
        slot.failure = e.what();
        return false;
    } catch (...) {
        slot.failed = true;
        slot.failure = "the build failed without a reason";
        return false;
    }
    slot.ready = true;
    return true;
}

void releaseTreeAssetMeshes(TreeAssets& assets)
{
    // Swapped with empty arrays: clearing alone would keep the storage. The counts stay, as
    // the forest pass draws from them; the pictures and the lighting grids live on the device.
    std::vector<TreeVertex>().swap(assets.vertices);
    for (std::vector<uint16_t>& indices : assets.levelIndices)
        std::vector<uint16_t>().swap(indices);
    for (std::vector<uint32_t>* texels :
         {&assets.branchesTexels, &assets.barkTexels, &assets.impostors.colourTexels, &assets.impostors.normalTexels,
          &assets.lighting.planeA, &assets.lighting.planeB})
        std::vector<uint32_t>().swap(*texels);
}

} // namespace qv
