#pragma once
// Triangles of the HUD's strokes and fills kept across frames under a 128-bit key of
// everything that decides them, so a shape that stays the same is tessellated once.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/hud_shapes.h"
#include "render/hud/hud_geometry.h"

namespace qv {

struct HudShapeKey {
    uint64_t first = 0;
    uint64_t second = 0;
};

// The key of a stroke or fill drawn at this place and scale: the scale and style numbers,
// the shape's own numbers, its points and, for several contours, their point counts.
HudShapeKey hudShapeKey(const HudShapeList& list, const HudShape& shape, float originX, float originY, float scale);

struct HudShapeCache {
    // An entry unused for longer than this many frames goes at the next aging.
    static constexpr uint32_t maxIdleFrames = 240;
    // Aging runs on frame counters that are multiples of this.
    static constexpr uint32_t agingPeriod = 64;
    // Past this many vertices in all the cache is emptied.
    static constexpr uint64_t maxVertices = 4194304;

    struct Entry {
        uint64_t second = 0;
        uint32_t lastUse = 0;
        std::vector<HudVertex> vertices;
    };

    std::unordered_map<uint64_t, Entry> entries;
    uint32_t frame = 0;
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t vertexTotal = 0;

    // The entry under the key, marked used this frame; null when there is none.
    const Entry* find(const HudShapeKey& key);
    // Stores the vertices under the key, replacing an entry of the same first half.
    void store(const HudShapeKey& key, std::vector<HudVertex> vertices);
    // Ends a frame: advances the counter, then empties the cache when it holds too much or,
    // on every agingPeriod-th frame, drops the entries idle too long.
    void endFrame();
};

} // namespace qv
