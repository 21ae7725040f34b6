#include "render/d3d12/rays/d3d12_path_report.h"

#include "base/format_text.h"
#include "render/d3d12/rays/d3d12_path_gate.h"

#include <algorithm>

namespace qv {
namespace {

const char* lampModeName(PathLampMode mode)
{
    switch (mode) {
    case PathLampMode::Restir: return "restir";
    case PathLampMode::Permute: return "permute";
    case PathLampMode::Ris: return "ris";
    case PathLampMode::Ris8: return "ris8";
    default: return "auto";
    }
}

std::string lampsText(const PathTracerGate& gate, const PathPassRecord& passes)
{
    const uint32_t flags = gate.flags();
    const char* mode = lampModeName(gate.lampMode());
    if (flags & kPtRis) {
        std::string text = (flags & kPtRisFew) ? "every lamp by plain RIS over eight of its cell's (debug.pt_lamps "
                                               : "every lamp by plain RIS, its cell walked (debug.pt_lamps ";
        text += mode;
        text += "; each lamp its rectangle)";
        if (flags & kPtEmit)
            text += " and " + std::to_string(passes.gridEmitters) +
                    " rectangles of glowing texels among them (debug.pt_emitters)";
        else
            text += ", no glowing surface sampled as a light";
        return text;
    }
    if (passes.rtxdiStaged)
        return std::string("every lamp by ReSTIR DI (RTXDI 3.1's fused spatiotemporal resampling") +
               (gate.lampMode() == PathLampMode::Permute ? " with its permutation sampling" : "") +
               ", debug.pt_lamps " + mode + "; each lamp its rectangle)";
    return "no lamps (" + passes.rtxdiReason + ")";
}

std::string cacheText(const PathPassRecord& passes)
{
    if (!passes.cacheOn)
        return "no radiance cache (" + passes.cacheReason + ")";
    const std::string mover =
        passes.cacheMoverRay > 1.76f
            ? formatCut(120, "the first ray from a moving body's surface as long as %.2f (debug.rt_cache_mover_ray)",
                        double(passes.cacheMoverRay))
            : std::string("a moving body asked as any other (debug.rt_cache_mover_ray)");
    const char* fill = passes.cacheFill == 0   ? "each surface's light over every way out"
                       : passes.cacheFill == 2 ? "each surface's light toward the ray, none smoother than 0.4"
                                               : "each surface's light toward the ray";
    return formatCut(360,
                     "SHaRC past the first rough bounce, a ray as long as %.2f cells (debug.rt_cache_least_ray), %s, "
                     "filled by %s (debug.rt_cache_fill)",
                     double(std::max(1.7320508f, passes.cacheLeastRay)), mover.c_str(), fill);
}

std::string denoiserText(const PathTracerGate& gate, const PathPassRecord& passes)
{
    if (passes.denoisedThisFrame)
        return "denoised by ReBLUR's diffuse and specular (" + std::to_string(passes.denoisedFrames) + " frames)";
    if (gate.rayReconstruction() && !gate.accumulating())
        return "Ray Reconstruction denoises it (" + std::to_string(passes.rayReconstructionFrames) +
               " frames; its first bounce's lobe by white noise; " +
               (passes.compositeDrew ? "its guides from the G-buffer by the composite's twin, the first specular "
                                       "bounce's hit distance among them)"
                                     : "its guides not written: the passes' guides are not set, debug.rr_guides)");
    return passes.denoiserReason;
}

} // namespace

std::string pathTracerText(const PathTracerGate& gate, const PathPassRecord& passes)
{
    if (!gate.on())
        return gate.reason().empty() ? std::string("not drawn") : gate.reason();
    const uint32_t flags = gate.flags();
    const std::string accumulation = gate.accumulating()
                                         ? "accumulating: " + std::to_string(gate.framesInMean()) +
                                               " frames in the mean, started again " + std::to_string(gate.restarts()) +
                                               " times (the last: " + gate.lastRestart() + ")"
                                         : gate.notAccumulatingText();
    const char* firefly = (flags & kPtFirefly)  ? "the firefly filter on"
                          : gate.accumulating() ? "no firefly filter in the mean"
                                                : "the firefly filter off (debug.pt_firefly)";
    std::string passesText = gate.subsample().empty() ? "three pixels of four traced (debug.pt_subsample)"
                                                      : gate.subsample();
    passesText += ", in two passes (the first surface's own light, then the bounces from it)";
    passesText += (flags & kPtMirrors) ? ", its mirror-like lobes at every pixel"
                                       : ", its lobes all drawn by chance (debug.pt_mirrors off)";
    passesText += (flags & kPtCones) ? ", texture levels at hits by the ray's cone"
                                     : ", texture levels at hits by a ray's length (debug.pt_cones off)";
    const char* mis = (flags & kPtMis) ? "weighed against a bounce meeting the lamp (MIS)"
                                       : "by shade()'s lobe at the lamp's middle (debug.pt_mis off)";
    const char* matte = (flags & kPtMatte) ? "; the surfaces the bounces meet matte (debug.pt_matte)" : "";
    const uint32_t bounces = flags & kPtBounces;
    return formatCut(2000,
                     "on, %llu frames drawn, %s - at each pixel's own surface the sun by one ray to a point of its "
                     "disc, %s, its own glow; then up to %u bounce%s (diffuse, specular or the coat's, drawn by their "
                     "light; at each the sun and one lamp, the lamps' specular %s; the live sky where a ray meets "
                     "nothing; %s)%s; the air between; %s; %s; %s; %s",
                     static_cast<unsigned long long>(passes.pathFrames), gate.samplesText().c_str(),
                     lampsText(gate, passes).c_str(), bounces, bounces == 1 ? "" : "s", mis, cacheText(passes).c_str(),
                     matte, firefly, passesText.c_str(), denoiserText(gate, passes).c_str(), accumulation.c_str());
}

} // namespace qv
