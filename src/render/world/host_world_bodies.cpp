// The title's bodies against the model registry. Until the registry is read no model key
// finds its entry, so every body the title places fails the step, or is left out when it is
// optional scenery; a world without bodies is drawn.

#include "base/format_text.h"
#include "core/title_module.h"
#include "render/world/host_world.h"

namespace qv {

namespace {

std::string controlsLine(const WorldBody& body)
{
    std::string line;
    for (const LampLevel& level : body.lamps)
        line += " " + level.name + formatText(" %.3f", level.level);
    for (size_t inset = 0; inset < body.mirrorLamps.size(); ++inset) {
        if (body.mirrorLamps[inset].empty())
            continue;
        line += formatText("; inset %zu:", inset);
        for (const LampLevel& level : body.mirrorLamps[inset])
            line += " " + level.name + formatText(" %.3f", level.level);
    }
    return line;
}

} // namespace

bool HostWorld::resolveBodies(const TitleWorld& world)
{
    cameraRidesTitle_ = world.camera.carRig != 0;
    cameraMoved_ = false;
    rideMove_ = {};
    rideUpCm_ = 0.0;
    titleEye_ = world.camera.eye;
    const bool registryNamed = lastTitle_ && !lastTitle_->registryPath().empty();
    bool failed = false;
    for (const WorldBody& body : world.bodies) {
        BodyReport report;
        report.id = body.id;
        report.modelKey = body.modelKey;
        report.name = body.label;
        report.controls = controlsLine(body);
        report.registry = registryNamed ? "no registry entry has its key" : "the title has no model registry";
        if (body.course) {
            report.registry += " - left out, as optional scenery";
            ++optionalLeftOut_;
        } else {
            failed = true;
            if (stepError_.empty())
                stepError_ = "body " + (body.label.empty() ? std::to_string(body.id) : body.label) + ": " +
                             report.registry;
        }
        bodyReports_.push_back(std::move(report));
    }
    if (failed && stepError_.empty())
        stepError_ = "a body could not be drawn";
    return !failed;
}

} // namespace qv
