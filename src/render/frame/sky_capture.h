#pragma once

// What a frame's draws captured of the title's sky: the depths that the 3D draws of each of
// the 22 layer slots span (the samples the bank and cloud layers are sorted from) and the
// star records. Emptied at the start of every build, before the title is asked again.

#include "render/frame/captured_vertices.h"
#include "world/stage/sky_elements.h"

#include <vector>

namespace qv {

struct SkyCapture {
    PartDepths depths;
    std::vector<StarRecord> stars;

    void clear()
    {
        depths.clear();
        stars.clear();
    }
};

} // namespace qv
