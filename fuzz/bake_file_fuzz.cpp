// Ground and tile bakes in the cache: the envelope (magic, format, key, trailer) around a
// payload of a text and a list, read as the cache reads a bake of its current key; and the
// same bytes read as a tile bake's fields and as a ground bake's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input_file.h"
#include "world/bake/bake_cache.h"
#include "world/bake/bake_reader.h"
#include "world/bake/ground_bake_fields.h"
#include "world/bake/tile_bake.h"
#include "world/ground/ground_build.h"
#include "world/terrain/tile_ground.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("bake.bin", data, size);
    constexpr qv::BakeFormat kFormat{{'Q', 'V', 'G', 'B'}, 12};
    std::string text;
    std::vector<uint32_t> numbers;
    std::string reason;
    (void)qv::readBakeFile(
        path, kFormat, "format 12\n",
        [&](qv::BakeReader& in) {
            in.readString(text);
            in.readVector(numbers);
            return in.good();
        },
        &reason, nullptr);
    qv::BakeReader fields;
    std::FILE* file = nullptr;
    if (qv::openBakeFile(path, fields, file)) {
        qv::TileGround ground;
        qv::readTileBakeFields(fields, ground);
        std::fclose(file);
    }
    qv::BakeReader groundFields;
    if (qv::openBakeFile(path, groundFields, file)) {
        qv::GroundBuild build;
        (void)qv::readGroundBakeFields(groundFields, build, nullptr);
        std::fclose(file);
    }
    return 0;
}
