// A console record of the frame's walk: its pixels written, the ledger told what it covers,
// and its passes drawn where it stands into the console's video memory at the internal
// scale.
#include "render/d3d12/d3d12_impl.h"

#include "console/gpu.h"

namespace qv {

namespace {

bool isCopy(const ConsoleBatch& batch)
{
    return batch.batchKind == BatchKind::upload && batch.uploadFlag == VramWrite::copy;
}

} // namespace

void D3D12Renderer::Impl::drawConsoleRecord(const ConsoleBatch& batch)
{
    if (batch.batchKind == BatchKind::upload && !isCopy(batch) && !batch.pixels.empty())
        consoleWords.writeVramWords(batch.pixelRect[0], batch.pixelRect[1], batch.pixelRect[2], batch.pixelRect[3],
                                    batch.pixels.data());
    if (batch.clearDepthBefore && planes.options().depth)
        clearDepthPlane(true, false);
    // What the record writes takes the held pictures and worlds it covers off the ledger,
    // unless a copy moves a held picture along with it.
    const LedgerRect rect = batchRect(batch);
    const bool pinned = batch.batchKind == BatchKind::draw && batch.is3D;
    bool followed = false;
    if (isCopy(batch) && rect.x1 > rect.x0 && rect.y1 > rect.y0 && !batch.maskCheck) {
        const LedgerRect source{batch.uploadWords[0], batch.uploadWords[1], batch.uploadWords[0] + (rect.x1 - rect.x0),
                                batch.uploadWords[1] + (rect.y1 - rect.y0)};
        followed = resolve.followCopy(source, rect, frameFlow.hooked(), *this);
    }
    if (!followed)
        resolve.ledger.noteWrite(rect, pinned);
    drawBatchRecord(batch);
}

} // namespace qv
