// Raw DEFLATE streams, decoded within a 1 MiB output limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::InflateStream stream;
    stream.input = data;
    stream.size = size;
    stream.outputLimit = 1 << 20;
    std::vector<uint8_t> out;
    (void)qv::inflate(stream, out);
    return 0;
}
