// Texture cache files, read from bytes as the ".maps" archives hand them over and from a
// file as the cache folder holds them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "input_file.h"
#include "render/pictures/texture_cache_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::BlockTexture texture;
    size_t position = 0;
    (void)qv::readTextureCacheBytes(std::span<const uint8_t>(data, size), position, texture);
    const std::string path = qv::fuzz::inputFolder().write("input.bctex", data, size);
    (void)qv::readTextureCacheFile(path, texture);
    return 0;
}
