#pragma once
// Fields of the game's 512-byte car record read by their offsets; an offset whose field
// would run past the record reads 0.

#include <cstdint>
#include <cstring>

namespace qv {

inline constexpr std::size_t carRecordSize = 512;

// A word of the title is a RAM pointer when it lies in the console's 2 MiB of main RAM.
inline bool isRamPointer(uint32_t word)
{
    return word >= 0x80000000u && word <= 0x801FFFFFu;
}

inline int32_t recordS32(const uint8_t* record, uint32_t offset)
{
    int32_t value = 0;
    if (offset <= carRecordSize - 4)
        std::memcpy(&value, record + offset, 4);
    return value;
}

inline int16_t recordS16(const uint8_t* record, uint32_t offset)
{
    int16_t value = 0;
    if (offset <= carRecordSize - 2)
        std::memcpy(&value, record + offset, 2);
    return value;
}

inline uint16_t recordU16(const uint8_t* record, uint32_t offset)
{
    return uint16_t(recordS16(record, offset));
}

} // namespace qv
