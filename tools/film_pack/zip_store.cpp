#include "zip_store.h"

#include "formats/crc32.h"

namespace qv {

namespace {

void put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The fields a local header and a central directory entry share, from "version needed" on.
void putCommon(std::vector<uint8_t>& out, const StoredMember& m, uint32_t crc)
{
    put(out, 10, 2);   // version needed: stored members only
    put(out, 0, 2);    // flags
    put(out, 0, 2);    // stored
    put(out, 0, 2);    // time
    put(out, 0x21, 2); // date: 1980-01-01
    put(out, crc, 4);
    put(out, m.data.size(), 4);
    put(out, m.data.size(), 4);
    put(out, m.name.size(), 2);
    put(out, 0, 2); // no extra field
}

} // namespace

std::vector<uint8_t> storeZip(const std::vector<StoredMember>& members)
{
    std::vector<uint8_t> out, directory;
    for (const StoredMember& m : members) {
        const uint32_t crc = ~crc32(m.data.data(), m.data.size(), 0xFFFFFFFFu);
        const size_t local = out.size();
        put(out, 0x04034B50, 4);
        putCommon(out, m, crc);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
        put(directory, 0x02014B50, 4);
        put(directory, 20, 2); // made by
        putCommon(directory, m, crc);
        put(directory, 0, 2); // no comment
        put(directory, 0, 2); // disk 0
        put(directory, 0, 2); // internal attributes
        put(directory, 0, 4); // external attributes
        put(directory, local, 4);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    const size_t directoryAt = out.size();
    out.insert(out.end(), directory.begin(), directory.end());
    put(out, 0x06054B50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, members.size(), 2);
    put(out, members.size(), 2);
    put(out, directory.size(), 4);
    put(out, directoryAt, 4);
    put(out, 0, 2); // no comment
    return out;
}

} // namespace qv
