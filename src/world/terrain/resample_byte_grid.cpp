#include "world/terrain/resample_byte_grid.h"

#include <algorithm>

namespace qv {

void resampleByteGrid(const std::vector<uint8_t>& source, uint32_t sourceWidth, uint32_t sourceHeight,
                      std::vector<uint8_t>& target, uint32_t targetWidth, uint32_t targetHeight)
{
    if (source.empty() || sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 || targetHeight == 0)
        return;
    if (sourceWidth == targetWidth && sourceHeight == targetHeight) {
        if (&source != &target)
            target = source;
        return;
    }
    std::vector<uint8_t> out(size_t(targetWidth) * targetHeight, 0);
    for (uint32_t i = 0; i < targetHeight; ++i) {
        const uint64_t row = std::min<uint64_t>((2 * uint64_t(i) + 1) * sourceHeight / (2 * uint64_t(targetHeight)),
                                                sourceHeight - 1);
        for (uint32_t j = 0; j < targetWidth; ++j) {
            const uint64_t column = std::min<uint64_t>(
                uint64_t(sourceWidth) * (2 * uint64_t(j) + 1) / (2 * uint64_t(targetWidth)), sourceWidth - 1);
            const size_t from = size_t(row * sourceWidth + column);
            out[size_t(i) * targetWidth + j] = from < source.size() ? source[from] : 0;
        }
    }
    target = std::move(out);
}

} // namespace qv
