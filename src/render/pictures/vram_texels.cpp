#include "render/pictures/vram_texels.h"

#include "base/fnv64.h"
#include "console/draw_cmd.h"
#include "console/vram.h"

namespace qv {

TextureImage decodeFrameTexture(const Vram& vram, int mode, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1,
                                const uint16_t* palette)
{
    static const uint16_t noColours[256] = {};
    if (!palette)
        palette = noColours;
    const uint32_t perWord = mode == 1 ? 4 : mode == 2 ? 2 : 1;
    const uint32_t words = x1 - x0 + 1;
    TextureImage out;
    out.width = words * perWord;
    out.height = y1 - y0 + 1;
    out.x = x0 * perWord;
    out.y = y0;
    out.texelsPerWord = uint8_t(perWord);
    out.pixels.resize(size_t(out.width) * out.height);
    uint64_t hash = fnv64Start;
    for (uint32_t i = 0; i < out.height; ++i) {
        for (uint32_t j = 0; j < words; ++j) {
            const uint16_t word = vram.at((x0 + j) & 1023, (y0 + i) & 511);
            hash = fnv64Step(hash, word);
            uint32_t* texel = &out.pixels[size_t(i) * out.width + size_t(j) * perWord];
            for (uint32_t k = 0; k < perWord; ++k) {
                const uint16_t colour = mode == 1   ? palette[(word >> (4 * k)) & 15]
                                        : mode == 2 ? palette[(word >> (8 * k)) & 255]
                                                    : word;
                texel[k] = consolePixel(colour);
            }
        }
    }
    const uint32_t colours = mode == 1 ? 16 : mode == 2 ? 256 : 0;
    for (uint32_t i = 0; i < colours; ++i)
        hash = fnv64Step(hash, palette[i]);
    for (uint64_t value : {uint64_t(out.width), uint64_t(out.height), uint64_t(mode), uint64_t(out.x), uint64_t(out.y)})
        hash = fnv64Step(hash, value);
    out.contentKey = hash;
    return out;
}

TextureImage decodeDrawWindow(const Vram& vram, const DrawCmd& cmd, const uint16_t* palette, int left, int top,
                              int right, int bottom)
{
    const int shift = cmd.depth == 1 ? 2 : cmd.depth == 2 ? 1 : 0;
    return decodeFrameTexture(vram, cmd.depth, cmd.pageX + uint32_t(left >> shift),
                              cmd.pageX + uint32_t(right >> shift), cmd.pageY + uint32_t(top),
                              cmd.pageY + uint32_t(bottom), palette);
}

} // namespace qv
