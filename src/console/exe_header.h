#pragma once
// The header of a "PS-X EXE" console executable: the first 2048 bytes of the file, in
// little-endian words; the text follows it. Kept free of the rest of the console so that
// the lifter can read executables with it too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct ExeHeader {
    static constexpr std::size_t size = 2048;
    // The kernel's Exec takes the header's fields from memory, from the initial pc on
    // (file byte 16): so many words of them.
    static constexpr std::size_t fieldsOffset = 16;
    static constexpr std::size_t fieldWords = 10;

    uint32_t entry = 0;
    uint32_t gp = 0;
    uint32_t textAddress = 0;
    uint32_t textSize = 0;
    uint32_t bssAddress = 0;
    uint32_t bssSize = 0;
    // 0 means the loader's default.
    uint32_t stackAddress = 0;
    uint32_t stackSize = 0;

    // True when the text the header names lies wholly in a file of fileSize bytes.
    bool textFits(std::size_t fileSize) const { return uint64_t(size) + textSize <= fileSize; }
};

// The fields from their words as they lie from the initial pc on.
ExeHeader exeHeaderFromFields(const uint32_t (&words)[ExeHeader::fieldWords]);
// The header of an executable file; false when the file is shorter than the header or does
// not begin with "PS-X EXE".
[[nodiscard]] bool readExeHeader(const std::vector<uint8_t>& bytes, ExeHeader& header);

} // namespace qv
