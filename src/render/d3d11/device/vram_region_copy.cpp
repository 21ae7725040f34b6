#include "render/d3d11/device/vram_region_copy.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/resource.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kColumns = 1024;
constexpr uint32_t kRows = 512;

} // namespace

std::vector<VramPiece> wrappedVramPieces(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    std::vector<VramPiece> pieces;
    if (width == 0 || height == 0)
        return pieces;
    for (uint32_t j = 0; j < height;) {
        const uint32_t row = (y + j) % kRows;
        const uint32_t rows = std::min(kRows - row, height - j);
        for (uint32_t i = 0; i < width;) {
            const uint32_t column = (x + i) % kColumns;
            const uint32_t columns = std::min(kColumns - column, width - i);
            pieces.push_back({column, row, columns, rows, width * j + i});
            i += columns;
        }
        j += rows;
    }
    return pieces;
}

void copyVramRegionWrapped(plat::gfx::D3d11Context& context, plat::gfx::D3d11Texture2D& vram, uint32_t x, uint32_t y,
                           uint32_t width, uint32_t height, const uint16_t* words)
{
    for (const VramPiece& piece : wrappedVramPieces(x, y, width, height)) {
        const plat::gfx::Box box{piece.x, piece.y, 0, piece.x + piece.width, piece.y + piece.height, 1};
        context.updateSubresource(vram, 0, &box, words + piece.firstWord, 2 * width, 0);
    }
}

} // namespace qv
