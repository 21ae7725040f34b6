// The debug port's listing of a memory card's own directory: the input is the card image,
// of any length, read as the card in a port would be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/debug/card_directory_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> image(data, data + size);
    std::string out;
    qv::cardDirectoryText(image, out);
    return 0;
}
