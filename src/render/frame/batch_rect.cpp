#include "render/frame/batch_rect.h"

#include "render/frame/console_batch.h"

namespace qv {

LedgerRect batchRect(const ConsoleBatch& batch)
{
    if (batch.batchKind == BatchKind::upload || batch.batchKind == BatchKind::fill)
        return {batch.pixelRect[0], batch.pixelRect[1], batch.pixelRect[0] + batch.pixelRect[2],
                batch.pixelRect[1] + batch.pixelRect[3]};
    return {batch.clip[0], batch.clip[1], batch.clip[2], batch.clip[3]};
}

} // namespace qv
