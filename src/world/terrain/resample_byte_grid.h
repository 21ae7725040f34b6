#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// Resamples one byte layer onto another grid by nearest sampling at cell centres. Nothing
// happens when the source is empty or a size is 0.
void resampleByteGrid(const std::vector<uint8_t>& source, uint32_t sourceWidth, uint32_t sourceHeight,
                      std::vector<uint8_t>& target, uint32_t targetWidth, uint32_t targetHeight);

} // namespace qv
