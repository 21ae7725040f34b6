#pragma once
// The title's memory as the HUD operations read it: host pointers to the console's 2 MiB of
// RAM and its 1 KiB scratchpad. A read outside both, or through a missing pointer, gives 0.

#include <cstddef>
#include <cstdint>

namespace qv {

struct TitleMemory {
    const uint8_t* ram = nullptr;
    const uint8_t* scratchpad = nullptr;
};

uint8_t readTitleByte(const TitleMemory& memory, uint32_t address);
uint16_t readTitleHalf(const TitleMemory& memory, uint32_t address);
uint32_t readTitleWord(const TitleMemory& memory, uint32_t address);
// Whether a value of the width at the address lies in RAM or wholly in the scratchpad.
bool inTitleMemory(uint32_t address, uint32_t width);
// Copies count bytes that lie wholly in RAM or wholly in the scratchpad; false otherwise.
[[nodiscard]] bool copyTitleBytes(const TitleMemory& memory, uint32_t address, uint8_t* out, std::size_t count);

} // namespace qv
