#include "render/pass_prep/patch_runs.h"

#include <algorithm>

namespace qv {
namespace {

// A patch as a run sees it.
struct RunKey {
    uint8_t group;
    uint32_t resolution;
    bool far;
    bool a, b, c, d;

    bool operator==(const RunKey&) const = default;
};

// The finest resolution a restricted pass draws.
uint32_t passCap(uint32_t passKind, bool fineDetail)
{
    if (passKind == 0)
        return fineDetail ? 64 : 32;
    if (passKind == 1)
        return fineDetail ? 32 : 16;
    return 8;
}

// The doublings from 1 to reach r.
uint32_t levelOf(uint32_t r)
{
    uint32_t level = 0;
    for (uint64_t size = 1; size < r; size *= 2)
        ++level;
    return level;
}

} // namespace

void patchRuns(const TerrainPatches& terrain, uint8_t group, bool restricted, uint32_t passKind,
               std::vector<PatchRun>& out, float distanceLimit, bool useFlags)
{
    out.clear();
    const uint32_t shift = std::min<uint32_t>(passKind, 2);
    const uint32_t cap = passCap(passKind, terrain.fineDetail);
    const auto takesPart = [&](size_t i) {
        return !restricted || (i < terrain.passMasks.size() && (terrain.passMasks[i] >> shift & 1) != 0);
    };
    const auto keyOf = [&](size_t i) {
        const TerrainPatch& p = terrain.patches[i];
        RunKey key{p.group,
                   restricted ? std::min(p.resolution, cap) : p.resolution,
                   distanceLimit > 0.0f && distanceLimit < p.distance,
                   true,
                   true,
                   true,
                   true};
        if (useFlags) {
            key.a = p.featureA;
            key.b = p.featureB;
            key.c = p.featureC;
            key.d = p.featureD;
        }
        return key;
    };

    const size_t count = terrain.patches.size();
    size_t i = 0;
    while (i < count) {
        if (!takesPart(i)) {
            ++i;
            continue;
        }
        const RunKey key = keyOf(i);
        size_t end = i + 1;
        while (end < count && takesPart(end) && keyOf(end) == key)
            ++end;
        if (restricted || key.group == group)
            out.push_back(
                {levelOf(key.resolution), uint32_t(i), uint32_t(end - i), key.far, key.a, key.b, key.c, key.d});
        i = end;
    }
}

} // namespace qv
