// PNG files held in memory, as the splash and the packs hand them over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string error;
    (void)qv::readPng(bytes, "input.png", rgba, width, height, &error);
    return 0;
}
