#pragma once

#include <cstdint>

namespace qv {

// The writer map holds, for each word, the pc of the CPU store that wrote it last, or one
// of these marks for a word that something other than a CPU store wrote.
enum class WriterMark : uint32_t {
    cdrom = uint32_t(-13),  // CD-ROM data, by DMA or FileRead
    host = uint32_t(-14),   // a store the host made on the title's behalf
    mdec15 = uint32_t(-15), // MDEC output, by DMA, 15-bit
    mdec24 = uint32_t(-16), // MDEC output, by DMA, 24-bit
};

// The mark as the writer map holds it.
constexpr uint32_t writerWord(WriterMark mark)
{
    return uint32_t(mark);
}

} // namespace qv
