// Tile packs: pack.txt's lines (version, apron, regions with their names), from text of any
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/tile_pack/tile_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const qv::TilePackList list = qv::parseTilePackList(std::string(reinterpret_cast<const char*>(data), size));
    if (list.apron > 256)
        __builtin_trap();
    return 0;
}
