#include "render/frame/batch_list_world.h"

#include "render/frame/console_batch.h"

#include <algorithm>

namespace qv {

BatchListWorld batchListWorld(const std::vector<ConsoleBatch>& batches)
{
    BatchListWorld out;
    for (const ConsoleBatch& batch : batches) {
        const bool world = batch.batchKind == BatchKind::ground || batch.batchKind == BatchKind::marker ||
                           batch.batchKind == BatchKind::extraMarker;
        out.drawsWorld = out.drawsWorld || world;
        out.drawsAnything = out.drawsAnything || world || batch.vertexCount > 0;
        if (batch.batchKind == BatchKind::ground)
            out.worldOrder = std::min(out.worldOrder, batch.sequence);
        if (batch.batchKind == BatchKind::marker)
            out.modelOrder = std::min(out.modelOrder, batch.sequence);
    }
    return out;
}

} // namespace qv
