// The reprojection report of the scene command: candidate camera displacements scored on
// the geometry two kept frames share, with the verdict on whether the frame can tell them
// apart at all.

#include <cmath>
#include <cstdio>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_words.h"
#include "render/capture/frame_pairing.h"
#include "render/capture/frame_pose.h"
#include "render/capture/projection_check.h"
#include "render/capture/scene_capture.h"

namespace qv {
namespace {

constexpr unsigned nearDepth = 8000;

struct Candidate {
    const char* name;
    bool available;
    float d[3];
};

// What the verdict weighs, gathered over the candidates' valid scores.
struct Standing {
    float none = -1;
    float best = 1e30f;
    float noneNear = -1;
    float bestNear = 1e30f;
    uint32_t nearMin = 0;
    bool partial = false;
    uint32_t dropped = 0;
    uint32_t noneScored = 0;

    void take(const ProjectionCheck& check, bool isNone)
    {
        if (isNone) {
            none = check.median;
            noneScored = check.scored;
            if (check.nearCount != 0)
                noneNear = check.nearMedian;
        } else {
            best = std::fmin(best, check.median);
            if (check.nearCount != 0)
                bestNear = std::fmin(bestNear, check.nearMedian);
        }
        if (check.nearCount != 0 && (nearMin == 0 || check.nearCount < nearMin))
            nearMin = check.nearCount;
        partial = partial || check.nearCount < check.nearPairs;
        dropped = check.dropped;
    }
};

void scoreLine(std::string& out, const Candidate& candidate, const ProjectionCheck& check)
{
    char nearText[160] = "";
    if (check.nearCount != 0)
        std::snprintf(nearText, sizeof nearText, "  | near only: %.2f px (p90 %.2f) over %u of %u%s", check.nearMedian,
                      check.nearP90, check.nearCount, check.nearPairs,
                      check.nearCount < check.nearPairs ? " (the rest it could not project)" : "");
    appendLine(out,
               "  %-21s d [%7.2f %7.2f %7.2f]  %u scored: median %.2f px, p90 %.2f, p99 %.2f, worst %.2f  bias "
               "%+.2f,%+.2f  | static only: %.2f px over %u%s",
               candidate.name, candidate.d[0], candidate.d[1], candidate.d[2], check.scored, check.median, check.p90,
               check.p99, check.worst, check.biasX, check.biasY, check.staticMedian, check.staticCount, nearText);
}

void verdict(std::string& out, const Standing& s, const FramePairing& pairing)
{
    const float perfect = pairing.knowledgeMedian;
    if (s.none < 0 || s.best >= 1e29f || s.noneScored <= 8 || perfect <= 0)
        return;
    const double u = perfect / std::sqrt(double(s.noneScored));
    if (s.none - s.best >= 3 * u) {
        appendLine(out,
                   "This frame does test a pose: no movement at all costs %.2f px more than the best candidate,\nwhich "
                   "is %.0f times the %.3f px uncertainty in the middle of %u vertices.",
                   s.none - s.best, (s.none - s.best) / u, u, s.noneScored);
        return;
    }
    if (s.noneNear >= 0 && s.bestNear < 1e29f && s.nearMin >= 16) {
        const double v = perfect / std::sqrt(double(s.nearMin));
        if (s.noneNear - s.bestNear >= 3 * v) {
            appendLine(out,
                       "Over every pair this frame cannot tell a pose from no pose - the paired geometry is\nat SZ3 %u "
                       "and a displacement only shows in things near enough to move. **Over the\n%u pairs nearer "
                       "than SZ3 %u that every candidate answered it can**: no movement at\nall costs %.2f px more "
                       "than the best candidate, %.0f times the %.3f px uncertainty in\ntheir middle%s.",
                       pairing.sz3Paired, s.nearMin, nearDepth, s.noneNear - s.bestNear, (s.noneNear - s.bestNear) / v,
                       v, s.partial ? " - a lower bound, the candidates covering different numbers of them" : "");
            return;
        }
    }
    appendLine(
        out,
        "NOTE: no movement at all scores %.2f px against the best pose's %.2f, and the middle of %u vertices\n   "
        "   is placed to +-%.3f px, so this frame does not test a pose. The paired geometry is at\n      SZ3 "
        "%u; a displacement only shows in things near enough to move%s.",
        s.none, s.best, s.noneScored, u, pairing.sz3Paired,
        s.nearMin != 0 ? " - and the near ones here cannot either" : " and this frame has too few of those");
}

} // namespace

void sceneReproject(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    const auto& frames = view.capture.frames;
    uint64_t depth = defaultPairDepth(frames);
    if (words.size() > 2 && !parseNumber(words[2], &depth)) {
        err = "scene reproject [DEPTH]";
        return;
    }
    if (depth >= 3) {
        err = "depth must leave a previous frame";
        return;
    }
    const FramePose pose = poseAtDepth(frames, depth, true);
    if (!pose.valid) {
        appendLine(out, "no pose: %s", pose.reason.c_str());
        return;
    }
    const uint32_t gap = pose.framesBack != 0 ? pose.framesBack : 1;
    appendLine(out, "carrying depth %llu forward from depth %llu, through H %u offset %d,%d",
               (unsigned long long)(depth + gap), (unsigned long long)depth, pose.h, pose.offsetX, pose.offsetY);
    const FramePairing pairing = pairFrames(frames, int64_t(depth), int32_t(gap));
    if (!pairing.ok) {
        appendLine(out, "no pairing: %s", pairing.reason.c_str());
        return;
    }
    const std::size_t pairs = pairing.pairs.size();
    appendLine(out,
               "pairing: %zu vertices in %u model drawings re-sent unchanged, covering %u of %u records (%u instances "
               "too alike to tell apart, %u not re-sent)",
               pairs, pairing.pairedInstances, unsigned(pairing.covered), pairing.records,
               unsigned(pairing.unmatchedInstances), unsigned(pairing.notResent));
    appendLine(out,
               "  those vertices moved %.2f px between the two frames (SZ3 %u paired, %u not): no two candidates can "
               "be told apart below that",
               pairing.pixelMotion, pairing.sz3Paired, pairing.sz3Unpaired);
    if (pairing.hasConsensus)
        appendLine(out,
                   "  the pairs' own consensus motion is [%.2f %.2f %.2f], followed by %u of %zu; %u held station with "
                   "the camera and %zu are movers - all scored, none excluded",
                   pairing.consensus[0], pairing.consensus[1], pairing.consensus[2], pairing.consensusFollowers, pairs,
                   pairing.heldStation, pairs - pairing.consensusFollowers - pairing.heldStation);
    if (pairing.nearPairs != 0)
        appendLine(out,
                   "    %u of the pairs are nearer than SZ3 %u, which is the subset a displacement can actually show "
                   "in; every candidate is offered all %u of them",
                   pairing.nearPairs, nearDepth, pairing.nearPairs);

    const Candidate candidates[4] = {
        {"the title's position",
         pose.hasDisplacement && pose.fromTitle,
         {pose.displacement[0], pose.displacement[1], pose.displacement[2]}},
        {"the geometry's shift",
         pose.hasGeometryShift,
         {pose.geometryShift[0], pose.geometryShift[1], pose.geometryShift[2]}},
        {"this pairing's own  ",
         pairing.hasConsensus,
         {pairing.consensus[0], pairing.consensus[1], pairing.consensus[2]}},
        {"no movement at all  ", true, {0, 0, 0}},
    };
    Standing standing;
    for (const Candidate& candidate : candidates) {
        if (!candidate.available) {
            appendLine(out, "  %s: not available", candidate.name);
            continue;
        }
        const ProjectionCheck check = checkProjection(frames, depth, pairing, candidate.d, pose.rotation);
        if (!check.ok) {
            appendLine(out, "  %s: %s", candidate.name, check.reason.c_str());
            continue;
        }
        scoreLine(out, candidate, check);
        standing.take(check, &candidate == &candidates[3]);
    }
    appendLine(out, "  %-21s %34s %u scored: median %.2f px", "perfect knowledge   ", "(this frame's own geometry)",
               pairing.knowledgeCount, pairing.knowledgeMedian);
    out += "`no movement at all` is the floor of usefulness and `perfect knowledge` the ceiling of\n"
           "accuracy: the GTE rounded its screen coordinates to whole pixels on a grid offset half a\n"
           "pixel from this one, so nothing can score below it and a candidate that reaches it is right.\n"
           "every row above is scored on the same pairs, which none of them chose.\n";
    if (standing.dropped != 0)
        appendLine(out,
                   "  %u pairs were dropped at the GTE's +-1024 screen clamp, where a coordinate stops being a "
                   "position.",
                   standing.dropped);
    verdict(out, standing, pairing);
}

} // namespace qv
