#include "guest_exe.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t headerSize = 2048;

uint32_t word(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

} // namespace

bool loadGuestExe(BareCpu& system, const std::string& path, std::string& reason)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < headerSize || std::string(bytes.begin(), bytes.begin() + 8) != "PS-X EXE") {
        reason = "The file " + path + " is not a console executable.";
        return false;
    }
    const uint32_t textAddress = word(bytes, 24);
    const uint32_t textSize = word(bytes, 28);
    if (textSize > bytes.size() - headerSize || !system.bus.copyIn(textAddress, bytes.data() + headerSize, textSize)) {
        reason = "The text of " + path + " does not fit its file or RAM.";
        return false;
    }
    system.cpu.reset(word(bytes, 16), word(bytes, 48), word(bytes, 20));
    return true;
}

bool runGuestUntil(BareCpu& system, uint32_t doneAddress, uint32_t doneValue, uint64_t limit)
{
    qv::CPU& cpu = system.cpu;
    for (uint64_t n = 0; n < limit && !cpu.halted; ++n) {
        cpu.runInstruction();
        if ((n & 255) == 0 && system.bus.read32(doneAddress) == doneValue)
            return true;
    }
    return system.bus.read32(doneAddress) == doneValue;
}
