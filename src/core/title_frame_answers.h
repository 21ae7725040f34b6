#pragma once

// What the title answers about a frame's fog and ground.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The band the title suggests for its fog: start, end and curve (below 0: not said),
// whether it is measured along the ray, whether it states its metric at all, whether it
// hazes toward the title's own haze colour, and where the title's own ground ends along
// the view axis (screen-depth units).
struct TitleFogBand {
    float start = -1.0f;
    float end = -1.0f;
    float curve = -1.0f;
    bool radial = false;
    bool metricStated = false;
    bool ownColour = false;
    float reach = -1.0f;
};

// The depth cue the title's world is fogged by when it programs none itself: the law's
// two depth factors, the projection distance and the far colour (12.4 fixed point).
struct TitleDepthCue {
    int32_t dqa = 0;
    int32_t dqb = 0;
    uint32_t h = 0;
    int32_t farColour[3] = {};
};

// The ground the title names for a frame: its name, the folder it is read from and its hash;
// and, when the title keeps one, its own map of that ground (one word a cell, the kind in bits
// 0 to 8) and the world offsets (x, y, z, world units) at which it draws the ground again.
struct GroundAnswer {
    std::string name;
    std::string folder;
    uint64_t hash = 0;
    std::vector<uint16_t> map;
    std::vector<std::array<double, 3>> repeats;
};

} // namespace qv
