#pragma once
// The ground load task: one ground load read back from the ground bake of its key, or built
// with its city and written as a new bake, with the step it runs, the early answer whether it
// reads a bake, and one sentence saying how the ground came and how long that took.

#include "world/ground/ground_load.h"

#include <filesystem>

namespace qv {

// The task's body in the program's ground cache folder.
GroundBuild groundLoadTaskRun(const GroundLoadParams& params, const std::atomic<bool>* cancel,
                              GroundLoadAnswer& answer);
// The same with the bakes in `cacheFolder`.
GroundBuild groundLoadTaskRunIn(const std::filesystem::path& cacheFolder, const GroundLoadParams& params,
                                const std::atomic<bool>* cancel, GroundLoadAnswer& answer);

} // namespace qv
