#include "render/d3d12/model/d3d12_model_occlusion.h"

#include <cstdio>
#include <string>

namespace qv {

std::array<int32_t, 4> halfRect(const std::array<int32_t, 4>& rect)
{
    return {rect[0] / 2, rect[1] / 2, (rect[2] + 1) / 2, (rect[3] + 1) / 2};
}

bool occlusionClears(OcclusionRegion& region, const std::array<int32_t, 4>& rect, uint64_t picture, bool half,
                     std::string& note)
{
    const bool clears = !region.valid || (rect != region.rect && picture != region.picture);
    if (clears) {
        char text[200];
        const char* size = half ? "half" : "whole";
        if (!region.valid)
            std::snprintf(text, sizeof text, "picture %llu, the %s: new", static_cast<unsigned long long>(picture),
                          size);
        else
            std::snprintf(text, sizeof text,
                          "picture %llu, the %s: %ld,%ld..%ld,%ld to be written, %ld,%ld..%ld,%ld written %llu "
                          "picture(s) before",
                          static_cast<unsigned long long>(picture), size, long(rect[0]), long(rect[1]), long(rect[2]),
                          long(rect[3]), long(region.rect[0]), long(region.rect[1]), long(region.rect[2]),
                          long(region.rect[3]), static_cast<unsigned long long>(picture - region.picture));
        note = text;
    }
    region = {rect, picture, true};
    return clears;
}

bool lightFilling(bool on, bool denoised, uint64_t inARow, uint32_t wanted, std::string* text)
{
    if (!on || !denoised || inARow >= wanted)
        return false;
    if (text)
        *text = "the light at each pixel by ray is filling: " + std::to_string(inARow) + " of " +
                std::to_string(wanted) + " frames kept";
    return true;
}

} // namespace qv
