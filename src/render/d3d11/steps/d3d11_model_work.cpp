// The end of the frame's model uploads: the packages handed to the model pass, then the
// paints its placed models wear, are worked off a few milliseconds a frame, so a run of new
// packages or liveries does not stall one frame.
#include "render/d3d11/d3d11_impl.h"

#include "base/time_units.h"
#include "platform/clock.h"

namespace qv {

namespace {

constexpr double kUploadBudgetMs = 3.0;

// Takes the front package, then more while the time spent on the list in this frame
// stays below the budget.
template <class Work>
void workOffList(D3D11ModelPass::UploadList& list, double budgetMs, Work work)
{
    if (budgetMs <= 0.0 || list.waiting.empty())
        return;
    const double start = monotonicMs();
    double spent = 0.0;
    do {
        const D3D11ModelPass::Package package = std::move(list.waiting.front());
        list.waiting.pop_front();
        work(*package);
        ++list.taken;
        spent = monotonicMs() - start;
    } while (!list.waiting.empty() && spent < budgetMs);
    list.ms += spent;
}

} // namespace

void D3D11Renderer::Impl::workOffModels()
{
    modelPass.device = device.get();
    modelPass.context = context.get();
    // A movie picture takes the frame; the uploads wait for the game's pictures.
    const double budgetMs = frameRecord.movie() ? 0.0 : kUploadBudgetMs;
    workOffList(modelPass.added, budgetMs, [this](const ModelPackage& package) { modelPass.makeGpuCopies(package); });
    workOffList(modelPass.loaded, budgetMs, [this](const ModelPackage& package) { modelPass.addToStore(package); });
    // Then the paints the frame's models wear, ahead of the frames that draw them.
    modelPass.makeQueuedPaints(budgetMs);
}

} // namespace qv
