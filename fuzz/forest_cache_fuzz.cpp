// The forest's cache files: the input as an impostor cache and as a lighting cache, each under
// the key of its first eight bytes; a file that reads must be a whole record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input_file.h"
#include "world/trees/tree_assets.h"
#include "world/trees/tree_caches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    uint64_t key = 0;
    std::memcpy(&key, data, size < sizeof key ? size : sizeof key);
    const std::string path = qv::fuzz::inputFolder().write("forest.cache", data, size);
    qv::TreeImpostors impostors;
    if (qv::impostorCacheFile(path, key, impostors, false) &&
        impostors.colourTexels.size() != impostors.normalTexels.size())
        std::abort();
    qv::TreeLighting lighting;
    if (qv::lightingCacheFile(path, key, lighting, false) && lighting.planeA.size() != lighting.planeB.size())
        std::abort();
    return 0;
}
