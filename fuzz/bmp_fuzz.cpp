// BMP files, read from a file as the reader takes them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bmp_reader.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("input.bmp", data, size);
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    (void)qv::readBmp(path, pixels, width, height);
    return 0;
}
