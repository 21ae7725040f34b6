// The title's objects painted through their packages: the livery the title names or the
// one whose palettes hold what the object's draws sampled, else the paint made from those
// palettes over the package's own colours, each read or made on a worker.
#include "app/startup/registry_catalogue.h"

#include "app/startup/world_packages.h"

namespace qv {

namespace {

std::vector<PaletteSample> samplesOf(const PaintAsk& ask)
{
    return ask.sampled ? paletteSamples(*ask.sampled) : std::vector<PaletteSample>();
}

} // namespace

bool RegistryCatalogue::pickLivery(const PaintAsk& ask, PaintAnswer& out)
{
    out = PaintAnswer{};
    const ModelPackages::Package* held = loadedPackage(ask.package);
    if (!held || !held->hasDescription)
        return false;
    liveries.enabled = ask.liveries;
    std::shared_ptr<const ModelPaint> paint;
    // A folder livery arrives as its paint's maps; the asset's own sheets are not chosen here.
    if (!liveries.pickLivery(held->asset, held->description, ask.modelKey, ask.objectId, ask.livery, samplesOf(ask),
                             ask.vram, ask.vramWords, ask.seconds, false, paint, out.status))
        return false;
    out.paint = paintViews.viewOf(paint);
    return true;
}

void RegistryCatalogue::paintFromSamples(const PaintAsk& ask, PaintAnswer& out)
{
    out.paint.reset();
    out.livery = -1;
    const ModelPackages::Package* held = loadedPackage(ask.package);
    if (!held) {
        out.status.clear();
        return;
    }
    std::string status;
    out.paint = paintViews.viewOf(paints.update(held->asset, ask.modelKey, ask.objectId, samplesOf(ask), ask.vram,
                                                ask.vramWords, ask.seconds, status));
    out.status = status;
}

} // namespace qv
