#pragma once
// The advanced ground's follower of the title's own map: which cells it changed, with each
// one's first state so it can be put back, and why the title's map is not followed. A fresh
// follower comes with each published ground.

#include "render/terrain/kind_triangles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

// A cell's first state: its node height codes row by row, its colour and cover texels, and
// its height range.
struct SavedCell {
    std::vector<uint16_t> heights;
    std::vector<uint32_t> colours;
    std::vector<uint8_t> covers;
    float low = 0;
    float high = 0;
};

struct TitleMapFollow {
    std::map<uint32_t, SavedCell> savedCells; // by cell number
    std::vector<KindTriangles> kindTriangles; // one a kind of the set, made on first use
    std::vector<uint16_t> folderMap;          // the set's map as the folder gave it
    std::vector<uint16_t> lastTitleMap;
    std::map<uint32_t, uint32_t> overrides; // cell number -> the title's kind drawn there
    uint32_t cellsDiffering = 0;
    uint32_t remakes = 0;
    std::string reason; // why the title's map is not followed; empty while it is
};

} // namespace qv
