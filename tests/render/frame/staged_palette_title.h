#pragma once

// A title that stages its 4-bit palettes elsewhere in video memory: the palette a draw names
// at (0, 510) is its fogged copy (entry 1 green), the one it staged at (0, 500) its own
// (entry 1 red); the 16 x 16 texture page at (64, 0) reads entry 1 everywhere. What a
// backend's texture cache sees of a title whose textures the fog-free palette should colour.

#include "console/draw_cmd.h"
#include "core/title_module.h"

#include <cstdint>

namespace qv::test {

class StagedPaletteTitle final : public TitleModule {
public:
    bool paletteFor(const DrawCmd&, int& x, int& y) override
    {
        x = 0;
        y = kStagedRow;
        return true;
    }

    // The two palettes and the page, into video memory of 1024 x 512 words.
    static void place(uint16_t* vram)
    {
        vram[kStagedRow * 1024 + 1] = 0x801F;
        vram[kDrawnRow * 1024 + 1] = 0x83E0;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                vram[y * 1024 + 64 + x] = 0x1111;
    }

    // A 4-bit triangle over the page's 16 x 16 texels through the palette at (0, 510).
    static DrawCmd draw()
    {
        DrawCmd cmd{};
        cmd.kind = DrawCmd::triangle;
        cmd.depth = 1;
        cmd.sequence = 1;
        cmd.pageX = 64;
        cmd.clutY = kDrawnRow;
        cmd.vertices[1].u = 15;
        cmd.vertices[2].v = 15;
        return cmd;
    }

    static constexpr int kStagedRow = 500, kDrawnRow = 510;
    // The staged palette's entry 1 as the cache's pixels hold it.
    static constexpr uint32_t kStagedPixel = 0xFFF80000u;
};

} // namespace qv::test
