#pragma once

// The second pass over the shared edges: a polygon's sides may continue in one neighbour
// texture only, reached by a texel move the shaders can address.

#include "render/frame/console_batch.h"
#include "render/frame/frame_passes.h"

#include <vector>

namespace qv {

// Per edge record: the neighbour texture its sides claimed, and each side with its move
// from the record's texels to the neighbour texture's texels.
struct EdgeOffset {
    const BackendTexture* claimed = nullptr;
    SharedEdge sides[4] = {};
};

// Sizes offsets to the records and fills them; gives the count of sides dropped (a batch
// without a texture, a second neighbour texture, or a move outside -4096..4095 by
// -1024..1023).
uint32_t linkSeamTextures(const std::vector<EdgeRecord>& records, std::vector<EdgeOffset>& offsets,
                          const std::vector<ConsoleBatch>& batches);

} // namespace qv
