#pragma once

// The hand-over of the asynchronously built tree assets to the forest pass: the first poll
// starts the build on a worker, later polls take its result without waiting.

#include "world/trees/tree_assets.h"

#include <functional>
#include <future>
#include <string>

namespace qv {

struct TreeAssetsSlot {
    TreeAssets assets;
    bool ready = false;
    // Set when a build ended with an exception; no build is started again while it is.
    bool failed = false;
    std::string failure;
    // The build in flight; its destructor waits for the worker.
    std::future<TreeAssets> build;
};

// The worker's task: the forest cache folder, "assets" then "../assets", the fallback on.
TreeAssets loadTreeAssets();

// True once the assets are in the slot.
[[nodiscard]] bool pollTreeAssets(TreeAssetsSlot& slot, const std::function<TreeAssets()>& buildAssets);

// Frees the CPU-side arrays (the meshes, the pictures, the lighting grids) once the forest
// pass has uploaded them.
void releaseTreeAssetMeshes(TreeAssets& assets);

} // namespace qv
