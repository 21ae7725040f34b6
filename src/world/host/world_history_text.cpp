// The step history as the `world` command prints it: the summary of the report and the
// kept steps as the title described them.

#include "base/format_text.h"
#include "world/host/world_history.h"

namespace qv {

std::string WorldHistory::describe() const
{
    const Counters& c = counters_;
    const Selection& s = selection_;
    std::string text = strprintf("  world (modern.world): %llu steps over %llu refreshes, %s %u refreshes",
                                 (unsigned long long)c.steps, (unsigned long long)c.refreshes,
                                 c.steps >= 2 ? "one every" : "the period not measured yet, taken as", period_);
    if (s.hasSteps) {
        text += strprintf("; drawing %.2f of the way from step %llu (refresh %llu) to %llu (refresh %llu)%s%s",
                          s.fraction, (unsigned long long)s.olderStep, (unsigned long long)s.olderLanded,
                          (unsigned long long)s.newerStep, (unsigned long long)s.newerLanded,
                          s.atCut ? " - a cut, the step before held: " : "", s.atCut && s.cutReason ? s.cutReason : "");
    } else {
        text += "; no world now";
        if (!c.lastNoWorld.empty())
            text += " - " + c.lastNoWorld;
    }
    text += strprintf("\n    %llu cuts", (unsigned long long)c.cuts);
    if (c.lastCut)
        text += strprintf(" (the last at refresh %llu: %s)", (unsigned long long)c.lastCutRefresh, c.lastCut);
    text += strprintf("; %llu body poses held across a body's own cut; %llu refreshes with no world",
                      (unsigned long long)c.heldPoses, (unsigned long long)c.noWorld);
    if (!c.lastNoWorld.empty())
        text += strprintf(" (the last at refresh %llu: ", (unsigned long long)c.lastNoWorldRefresh) + c.lastNoWorld +
                ")";
    text += strprintf("; %llu spells of none between refreshes that had one\n", (unsigned long long)c.spellsOfNone);
    text += strprintf("    %llu steps through a coarser camera of the title's", (unsigned long long)c.coarser);
    if (c.answeredAgain > 0)
        text += strprintf("; %llu answered again before the next, finished", (unsigned long long)c.answeredAgain);
    if (!c.lastCoarser.empty())
        text += strprintf(" (the last at refresh %llu: ", (unsigned long long)c.lastCoarserRefresh) + c.lastCoarser +
                ")";
    return text + "\n";
}

std::string WorldHistory::stepsText() const
{
    if (count_ == 0)
        return "no steps kept: the title has no world now\n";
    std::string text;
    if (count_ >= 2)
        text += describeStep(slots_[count_ - 2].world, slots_[count_ - 2].landed, "the step before");
    return text + describeStep(slots_[count_ - 1].world, slots_[count_ - 1].landed, "the newest step");
}

std::string describeStep(const TitleWorld& world, uint64_t landed, const char* label)
{
    std::string text = strprintf("%s: step %llu, landed on refresh %llu; stage ", label, (unsigned long long)world.step,
                                 (unsigned long long)landed) +
                       world.stageFolder + strprintf(", %.6f m a unit\n", world.metresPerUnit);
    const WorldCamera& c = world.camera;
    if (c.valid) {
        const auto& r = c.rotation;
        text += strprintf("  camera shot %u: eye %.3f %.3f %.3f rows %.6f %.6f %.6f | %.6f %.6f %.6f | %.6f %.6f %.6f; "
                          "lens %.2f at %.2f,%.2f on %ux%u\n",
                          c.changes, c.eye[0], c.eye[1], c.eye[2], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8],
                          c.lens, c.centreX, c.centreY, c.canvasWidth, c.canvasHeight);
        if (!c.note.empty())
            text += "    coarser: " + c.note + "\n";
    }
    const WorldFog& f = world.fog;
    if (f.on)
        text += strprintf("  haze: DQA %d DQB %d H %u toward %d,%d,%d sixteenths\n", f.near, f.far, uint32_t(f.lens),
                          f.farColour[0], f.farColour[1], f.farColour[2]);
    for (const WorldBody& body : world.bodies) {
        const auto& a = body.rotation;
        text += strprintf("  body %llu (", (unsigned long long)body.id) + body.label +
                strprintf(") model %016llX: at %.3f %.3f %.3f axes %.6f %.6f %.6f | %.6f %.6f %.6f | %.6f %.6f %.6f\n",
                          (unsigned long long)body.modelKey, body.position[0], body.position[1], body.position[2], a[0],
                          a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        const CourseLightBlock& l = body.light;
        if (l.present) {
            const auto& d = l.directions;
            const auto& k = l.colours;
            text += strprintf(
                "    light: dirs %.4f %.4f %.4f | %.4f %.4f %.4f | %.4f %.4f %.4f; colours %.4f %.4f %.4f "
                "| %.4f %.4f %.4f | %.4f %.4f %.4f; back %.4f %.4f %.4f; power %.0f\n",
                d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7],
                k[8], l.back[0], l.back[1], l.back[2], l.scale);
        }
        for (const BodyPart& part : body.nodes) {
            const auto& q = part.rotation;
            text += "    part " + part.name +
                    strprintf(": turn %.6f %.6f %.6f %.6f about %.3f %.3f %.3f moved %.3f %.3f %.3f\n", q[0], q[1],
                              q[2], q[3], part.pivot[0], part.pivot[1], part.pivot[2], part.translation[0],
                              part.translation[1], part.translation[2]);
        }
    }
    return text;
}

} // namespace qv
