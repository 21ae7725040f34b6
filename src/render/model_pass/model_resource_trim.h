#pragma once
// The model pass keeps the GPU resources of the models it drew; those left unused for a while
// go once they hold too much.

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace qv {

// What a cache entry tells the trim: the frame it was last drawn in and its two byte sizes.
struct ModelResourceUse {
    uint64_t lastUse = 0;
    uint64_t firstBytes = 0;
    uint64_t secondBytes = 0;
};

constexpr uint64_t kModelIdleFrames = 120;
constexpr uint64_t kModelIdleBytes = uint64_t(1) << 29; // 512 MiB

// Entries unused for more than 120 frames (or idleFrames) are candidates; while the candidates
// hold more than 512 MiB (or idleLimit bytes) the oldest of them are erased, one by one.
template <typename Key, typename Entry>
void trimModelResources(std::map<Key, Entry>& cache, uint64_t frame, uint64_t idleFrames = kModelIdleFrames,
                        uint64_t idleLimit = kModelIdleBytes)
{
    std::vector<typename std::map<Key, Entry>::iterator> idle;
    uint64_t idleBytes = 0;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const ModelResourceUse& use = it->second.use;
        if (frame > use.lastUse && frame - use.lastUse > idleFrames) {
            idle.push_back(it);
            idleBytes += use.firstBytes + use.secondBytes;
        }
    }
    if (idleBytes <= idleLimit)
        return;
    std::stable_sort(idle.begin(), idle.end(),
                     [](const auto& a, const auto& b) { return a->second.use.lastUse < b->second.use.lastUse; });
    for (const auto& it : idle) {
        if (idleBytes <= idleLimit)
            break;
        idleBytes -= it->second.use.firstBytes + it->second.use.secondBytes;
        cache.erase(it);
    }
}

} // namespace qv
