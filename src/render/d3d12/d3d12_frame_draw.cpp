// The frame's draw: the destination bound with the frame's constants and the batch vertices
// staged, then the walk of the batch list in the title's order, each console record with
// vertices drawn where it stands into the console's video memory at the internal scale.
#include "render/d3d12/d3d12_impl.h"

#include "console/gpu.h"
#include "render/d3d12/d3d12_frame_walk.h"

namespace qv {

namespace {

bool isCopy(const ConsoleBatch& batch)
{
    return batch.batchKind == BatchKind::upload && batch.uploadFlag == VramWrite::copy;
}

// The walk's steps as this backend takes them: the console's records are drawn; the world's
// steps, the ground, and a picture of the frame's own belong to the world's passes, which
// draw nothing here yet.
class RecordSteps final : public FrameWalkSteps {
public:
    explicit RecordSteps(D3D12Renderer::Impl& impl) : impl_(impl) {}

    void worldModels() override {}
    void insetModels(uint32_t) override {}
    void trails() override {}
    bool motionVectors() override { return false; }
    void finishPicture(bool) override {}
    void ground() override {}
    void drawRecord(const ConsoleBatch& batch, uint32_t) override { impl_.drawConsoleRecord(batch); }
    void drawIntoPicture(const ConsoleBatch&, uint32_t) override {}
    void leavePicture() override {}
    void enterPicture() override {}
    bool fogBand(const ConsoleBatch&, bool& applies) override
    {
        applies = false;
        return false;
    }

private:
    D3D12Renderer::Impl& impl_;
};

} // namespace

void D3D12Renderer::Impl::drawFrame()
{
    if (!gpu.device() || !planes.vramMirror.resource)
        return;
    gpu.openCommandList();
    frameAtmosphere = false;
    lightRecords = 0;
    bindFrameConstants();
    stageBatchVertices();
    if (planes.options().depth)
        clearDepthPlane(true, false);
    RecordSteps steps(*this);
    FrameWalk::Start start;
    start.world = worldRect;
    for (const ConsoleBatch& batch : builder.batches)
        if (batch.batchKind == BatchKind::ground)
            start.worldOrder = std::min(start.worldOrder, batch.sequence);
    frameWalk.run(builder.batches, start, steps);
}

void D3D12Renderer::Impl::drawConsoleRecord(const ConsoleBatch& batch)
{
    if (batch.batchKind == BatchKind::upload && !isCopy(batch) && !batch.pixels.empty())
        writeVramWords(batch.pixelRect[0], batch.pixelRect[1], batch.pixelRect[2], batch.pixelRect[3],
                       batch.pixels.data());
    if (batch.clearDepthBefore && planes.options().depth)
        clearDepthPlane(true, false);
    // What the record writes takes the held pictures and worlds it covers off the ledger,
    // unless a copy moves a held picture along with it.
    const LedgerRect rect = walkRect(batch);
    const bool pinned = batch.batchKind == BatchKind::draw && batch.is3D;
    bool followed = false;
    if (isCopy(batch) && rect.x1 > rect.x0 && rect.y1 > rect.y0 && !batch.maskCheck) {
        const LedgerRect source{batch.uploadWords[0], batch.uploadWords[1], batch.uploadWords[0] + (rect.x1 - rect.x0),
                                batch.uploadWords[1] + (rect.y1 - rect.y0)};
        followed = resolve.ledger.copyWhole(source, rect, framesHooked) != 0;
    }
    if (!followed)
        resolve.ledger.noteWrite(rect, pinned);
    drawBatchRecord(batch);
}

} // namespace qv
