#include "render/d3d12/device/vram_picture.h"

namespace qv {

void vramPicture(const uint16_t* words, size_t count, uint32_t* pixels)
{
    for (size_t i = 0; i < count; ++i)
        pixels[i] = vramWordPixel(words[i]);
}

} // namespace qv
