#include "render/reports/model_by_ray_lines.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

namespace {

// The radiance cache's entries.
constexpr uint32_t kCacheEntries = 2097152;

std::string occlusionWords(const ModelByRayRecord& r)
{
    if (r.reflections > 0)
        return r.occlusion > 0 ? ", the occlusion (renderer.rt_ao), reflections (renderer.rt_reflections)"
                               : ", reflections (renderer.rt_reflections)";
    return r.occlusion > 0 ? ", the occlusion (renderer.rt_ao)" : "";
}

std::string illuminationWords(const ModelByRayRecord& r)
{
    if (!(r.gi > 0))
        return {};
    std::string text = formatCut(200, ", global illumination (renderer.rt_gi, %.0f rays a probe, %llu frames",
                                 double(r.probeRays), (unsigned long long)r.giFrames);
    if (r.pixelRays > 0) {
        text += formatCut(200, "; at each pixel %.0f rays, %u frames kept, ", double(r.pixelRays), r.framesKept);
        text += r.pathRefusal;
        text += r.cacheRuns ? formatCut(200, "; the radiance cache (SHaRC 1.6.5) %u entries, %llu frames",
                                        kCacheEntries, (unsigned long long)r.cacheFrames)
                            : "; no radiance cache: " + r.cacheWhyNot;
        text += "; the lamps' shadows " + r.lampShadows;
    }
    return text + ")";
}

// The middle of the boxes' largest sizes: the element at half the count once partly sorted.
float medianAcross(const std::vector<std::array<float, 6>>& boxes)
{
    std::vector<float> across;
    for (const std::array<float, 6>& b : boxes)
        across.push_back(std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]}));
    const auto middle = across.begin() + ptrdiff_t(across.size() / 2);
    std::nth_element(across.begin(), middle, across.end());
    return *middle;
}

} // namespace

std::string modelByRayLines(const ModelByRayRecord& r)
{
    std::string text;
    if (r.frames != 0 || !r.whyNot.empty()) {
        const std::string when = r.ranThisFrame ? "this frame" : "not this frame: " + r.whyNot;
        const std::string programs = r.programs.empty() ? "" : "; the programs by ray: " + r.programs;
        text += formatCut(
            1400,
            "  by ray (phase 6): %s%s%s; %llu frames (the ground took the models' shadow in %llu); %u instances in "
            "the models' top level (%zu spheres about them for the ground's rays), and %u of the world's with them "
            "in a second (less the eye %.1f %.1f %.1f), %u structures (made in %.0f ms on the CPU in all, the last "
            "asset's %.0f); %llu structures built, %llu of them over one in place%s\n",
            when.c_str(), r.sunShadow > 0 ? ", the sun's shadow (renderer.rt_shadows)" : "",
            (occlusionWords(r) + illuminationWords(r)).c_str(), (unsigned long long)r.frames,
            (unsigned long long)r.groundShadowFrames, r.topInstances, r.spheres, r.worldInstances, r.eye[0], r.eye[1],
            r.eye[2], r.structures, r.structureMs, r.lastStructureMs, (unsigned long long)r.built,
            (unsigned long long)r.builtInPlace, programs.c_str());
    }
    if (r.tableBuilt)
        text += formatCut(1400,
                          "    reflections' table: %zu geometries, %zu views in the frame's block from heap index %u\n",
                          r.geometries, r.views, r.tableFirst);
    if (!r.boxes.empty()) {
        text += formatCut(1400,
                          "    the world's buildings in the occlusion: %s; %llu frames with one within its reach of a "
                          "model (the largest model's sphere %.1f units, the reach %.2f; %zu boxes where they stand, "
                          "%.0f units across at the median, %ux%u cells of %.0f units)\n",
                          r.occlusion > 0 ? "this frame" : "not this frame", (unsigned long long)r.nearFrames,
                          double(r.largestRadius), double(r.reach), r.boxes.size(), double(medianAcross(r.boxes)),
                          r.columns, r.rows, double(r.cellSize));
        if (r.nearFrames != 0 && !r.lastMet.empty())
            text += "      " + r.lastMet + "\n";
    }
    return text;
}

} // namespace qv
