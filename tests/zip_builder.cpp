#include "zip_builder.h"

#include "formats/crc32.h"
#include "formats/deflate.h"

namespace qv::test {

namespace {

void add16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void add32(std::vector<uint8_t>& b, uint32_t v)
{
    add16(b, uint16_t(v)), add16(b, uint16_t(v >> 16));
}

} // namespace

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value), bytes[at + 1] = uint8_t(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    put16(bytes, at, uint16_t(value)), put16(bytes, at + 2, uint16_t(value >> 16));
}

BuiltZip buildZip(const std::vector<ZipEntry>& entries, const std::string& comment)
{
    BuiltZip zip;
    std::vector<uint8_t> directory;
    for (const auto& e : entries) {
        std::vector<uint8_t> packed;
        if (e.deflated)
            deflate(e.data, packed);
        else
            packed = e.data;
        const uint16_t method = e.method != 0xFFFF ? e.method : (e.deflated ? 8 : 0);
        const uint32_t crc = ~crc32(e.data.data(), e.data.size(), 0xFFFFFFFFu);
        const size_t local = zip.bytes.size();
        zip.localOffsets.push_back(local);
        add32(zip.bytes, 0x04034b50);
        add16(zip.bytes, 20), add16(zip.bytes, e.flags), add16(zip.bytes, method);
        add32(zip.bytes, 0), add32(zip.bytes, crc);
        add32(zip.bytes, uint32_t(packed.size())), add32(zip.bytes, uint32_t(e.data.size()));
        add16(zip.bytes, uint16_t(e.name.size())), add16(zip.bytes, 0);
        zip.bytes.insert(zip.bytes.end(), e.name.begin(), e.name.end());
        zip.bytes.insert(zip.bytes.end(), packed.begin(), packed.end());

        zip.entryOffsets.push_back(directory.size());
        add32(directory, 0x02014b50);
        add16(directory, 20), add16(directory, 20), add16(directory, e.flags), add16(directory, method);
        add32(directory, 0), add32(directory, crc);
        add32(directory, uint32_t(packed.size())), add32(directory, uint32_t(e.data.size()));
        add16(directory, uint16_t(e.name.size())), add16(directory, 0), add16(directory, 0);
        add16(directory, 0), add16(directory, 0), add32(directory, 0);
        add32(directory, uint32_t(local));
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const size_t directoryOffset = zip.bytes.size();
    for (auto& offset : zip.entryOffsets)
        offset += directoryOffset;
    zip.bytes.insert(zip.bytes.end(), directory.begin(), directory.end());
    zip.endOffset = zip.bytes.size();
    add32(zip.bytes, 0x06054b50);
    add16(zip.bytes, 0), add16(zip.bytes, 0);
    add16(zip.bytes, uint16_t(entries.size())), add16(zip.bytes, uint16_t(entries.size()));
    add32(zip.bytes, uint32_t(directory.size())), add32(zip.bytes, uint32_t(directoryOffset));
    add16(zip.bytes, uint16_t(comment.size()));
    zip.bytes.insert(zip.bytes.end(), comment.begin(), comment.end());
    return zip;
}

} // namespace qv::test
