#include "render/d3d12/model/d3d12_model_lines.h"

#include "render/d3d12/rays/d3d12_rays_line.h"

#include <cstdio>

namespace qv {

std::string screenLineText(const ModelScreenLine& l)
{
    if (l.occlusionMade || l.lightDrawn) {
        const bool occlusion = l.occlusionMade && (l.occlusionBits & 1) != 0;
        const bool contact = l.occlusionMade && (l.occlusionBits & 2) != 0;
        const std::string software = l.softTriangles > 0
                                         ? ", " + softwareTraceText(l.softTriangles, l.softWorldTriangles,
                                                                    l.softForestTrees, l.softGround)
                                         : std::string();
        const std::string kind = !occlusion         ? std::string()
                                 : l.occlusionByRay ? std::string("occlusion (by ray") + software + ") "
                                 : l.gtaoHalf       ? std::string("occlusion (GTAO, at half the size) ")
                                                    : std::string("occlusion (GTAO) ");
        char text[300];
        std::snprintf(text, sizeof text, "%s%s%s%s%s over %ldx%ld", kind.c_str(), occlusion && contact ? "and " : "",
                      contact ? "contact shadows" : "", l.occlusionMade && l.lightDrawn ? ", " : "",
                      l.lightDrawn ? "the light at each pixel by ray" : "", long(l.width), long(l.height));
        std::string line = text;
        if (l.occlusionMade && l.cutToModels) {
            std::snprintf(text, sizeof text, ", the occlusion drawn over the models' %ldx%ld at %ld,%ld",
                          long(l.modelsWidth), long(l.modelsHeight), long(l.modelsLeft), long(l.modelsTop));
            line += text;
            if (l.modelsRects > 1) {
                std::snprintf(text, sizeof text, " in %lu rectangles of %lld pixels",
                              static_cast<unsigned long>(l.modelsRects), static_cast<long long>(l.modelsPixels));
                line += text;
            }
        }
        if (l.occlusionMade && l.modelsMarked)
            line += ", only where the models' pixels read it, blurred as they are shaded";
        return line;
    }
    if (l.pathLights)
        return "none: the path tracer lights the opaque surfaces";
    if (l.wanted)
        return "wanted, not made";
    return "off";
}

std::string photographLineText(const std::string& name, float modelOpacity, bool edges)
{
    std::string line = name + " behind";
    if (modelOpacity < 1.0f) {
        char over[64];
        std::snprintf(over, sizeof over, ", over the model at %f", 1.0f - modelOpacity);
        line += over;
    }
    if (edges)
        line += ", edges drawn";
    return line;
}

std::string lensLineText(float fNumber, float focusWorld, float metresPerUnit, float largestCircle)
{
    char text[160];
    std::snprintf(text, sizeof text, "f/%.1f focused at %.2f m, circles to %.0f pixels", fNumber,
                  focusWorld * (metresPerUnit > 0.0f ? metresPerUnit : 1.0f), largestCircle);
    return text;
}

uint64_t studioKey(std::span<const uint8_t> bytes)
{
    uint64_t hash = 0;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace qv
