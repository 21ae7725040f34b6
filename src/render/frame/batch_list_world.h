#pragma once
// What a frame's batch list says of its world: whether it holds a world (a ground batch or a
// models marker), whether it draws anything at all, the order of its first ground batch and
// that of the models' marker.

#include <cstdint>
#include <vector>

namespace qv {

struct ConsoleBatch;

struct BatchListWorld {
    bool drawsWorld = false;
    bool drawsAnything = false;       // a world, or any batch with vertices
    uint32_t worldOrder = UINT32_MAX; // none without a ground batch
    uint32_t modelOrder = UINT32_MAX; // none without the models' marker
};

BatchListWorld batchListWorld(const std::vector<ConsoleBatch>& batches);

} // namespace qv
