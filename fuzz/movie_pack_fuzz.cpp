// Movie packs: the input as a whole pack file, as its manifest text and as an IVF member.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "input_file.h"
#include "render/movie/movie_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("input.movie", data, size);
    qv::MoviePack pack;
    std::string error;
    (void)qv::openMoviePack(pack, path, &error);

    qv::MoviePack manifest;
    (void)qv::readMovieManifest(manifest, std::string(reinterpret_cast<const char*>(data), size), &error);

    qv::MoviePack ivf;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        (void)qv::readIvfIndex(ivf, file, uint32_t(size), &error);
        std::fclose(file);
    }
    return 0;
}
