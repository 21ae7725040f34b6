// Texture pack manifests: every line read into the store's maps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/pictures/replacement_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::ReplacementStore store;
    store.readManifest(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
