// A body's paint: the livery it wears, else the paint made from the palettes its primitives
// sampled in the console's video memory, else its package's own colours.

#include "world/host/host_world.h"

namespace qv {

void HostWorld::paintBody(WorldPackage& package, const WorldBody& body, BodyModel& drawn, BodyReport& report)
{
    BodyPaintAsk ask;
    ask.modelKey = body.modelKey;
    ask.bodyId = body.id;
    ask.livery = body.modelName;
    ask.texels = &body.paint;
    ask.vram = vram_.empty() ? nullptr : vram_.data();
    ask.vramWords = vram_.size();
    ask.clock = stage_.worldClock;
    ask.wait = waitMode_;
    ask.liveries = settings_.liveries;
    std::string status;
    if (package.pickLivery(ask, drawn.paint, status)) {
        report.paint = status;
        return;
    }
    if (body.paint.empty()) {
        report.paint = status + "its package's own colours (the title says nothing of its texels)";
        return;
    }
    if (status.empty() && !body.modelName.empty())
        status = "the title names " + body.modelName + ", its package has no liveries yet; ";
    std::string update;
    drawn.paint = package.updatePaint(ask, update);
    report.paint = status + update;
}

} // namespace qv
