#include "console/exe_header.h"

#include <cstring>

#include "base/bytes.h"

namespace qv {

namespace {

constexpr char magic[8] = {'P', 'S', '-', 'X', ' ', 'E', 'X', 'E'};

} // namespace

ExeHeader exeHeaderFromFields(const uint32_t (&words)[ExeHeader::fieldWords])
{
    ExeHeader header;
    header.entry = words[0];
    header.gp = words[1];
    header.textAddress = words[2];
    header.textSize = words[3];
    // Words 4 and 5, the data segment, are not used.
    header.bssAddress = words[6];
    header.bssSize = words[7];
    header.stackAddress = words[8];
    header.stackSize = words[9];
    return header;
}

bool readExeHeader(const std::vector<uint8_t>& bytes, ExeHeader& header)
{
    if (bytes.size() < ExeHeader::size || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        return false;
    uint32_t words[ExeHeader::fieldWords];
    for (std::size_t i = 0; i < ExeHeader::fieldWords; ++i)
        words[i] = le32(bytes.data() + ExeHeader::fieldsOffset + 4 * i);
    header = exeHeaderFromFields(words);
    return true;
}

} // namespace qv
