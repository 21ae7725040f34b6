#include <algorithm>
#include <cstring>
#include <string>

#include "base/ascii_case.h"
#include "base/bytes.h"
#include "console/disc.h"

namespace qv {

namespace {

constexpr uint32_t volumeDescriptorSector = 16;
constexpr std::size_t rootRecordAt = 156;
constexpr std::size_t recordHeaderSize = 33;
// Far above any real root directory (a record is at least 34 bytes, so this is some 30,000
// files), and it bounds what a damaged or crafted descriptor can make the listing allocate.
constexpr uint64_t largestRootDirectory = 1024 * 1024;

} // namespace

std::string normalizeIsoName(std::string_view name)
{
    std::string text = toUpper(name);
    if (const std::size_t colon = text.find(':'); colon != std::string::npos)
        text.erase(0, colon + 1);
    const std::size_t first = text.find_first_not_of("\\/");
    text.erase(0, first == std::string::npos ? text.size() : first);
    if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos)
        text.resize(semicolon);
    return text;
}

bool Disc::checkIso(std::string& reason)
{
    uint8_t descriptor[userDataSize];
    if (!readUserData(volumeDescriptorSector, descriptor)) {
        reason = "cannot read PVD at LBA 16";
        return false;
    }
    if (std::memcmp(descriptor + 1, "CD001", 5) != 0) {
        reason = "no CD001 signature at LBA 16";
        return false;
    }
    const uint32_t rootSector = le32(descriptor + rootRecordAt + 2);
    // The directory can't be longer than the disc holds after its first sector. In 64 bits:
    // a length near 4 GiB must not wrap when rounded up to whole sectors.
    const uint64_t discBytes = rootSector < sectors ? uint64_t(sectors - rootSector) * userDataSize : 0;
    const uint64_t length = std::min<uint64_t>(le32(descriptor + rootRecordAt + 10), discBytes);
    if (length > largestRootDirectory) {
        reason = "the root directory claims " + std::to_string(length) + " bytes, more than a disc's root holds";
        return false;
    }
    const uint64_t blocks = (length + userDataSize - 1) / userDataSize;

    std::vector<uint8_t> buffer(blocks * userDataSize);
    for (uint64_t block = 0; block < blocks; ++block)
        if (!readUserData(rootSector + uint32_t(block), buffer.data() + block * userDataSize))
            return false;

    listing.clear();
    std::size_t position = 0;
    while (position < length) {
        const std::size_t blockEnd = (position / userDataSize + 1) * userDataSize;
        const std::size_t recordLength = buffer[position];
        // A record never crosses into the next sector: one that would is passed over
        // with the rest of its sector, as is the zero padding at a sector's end.
        if (recordLength == 0 || position + recordLength > blockEnd) {
            position = blockEnd;
            continue;
        }
        const uint8_t* record = buffer.data() + position;
        const std::size_t nameLength = record[32];
        position += recordLength;
        if (recordLength < recordHeaderSize || recordHeaderSize + nameLength > recordLength)
            continue;
        if (nameLength == 1 && (record[33] == 0x00 || record[33] == 0x01))
            continue;
        DirEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(record + recordHeaderSize), nameLength);
        entry.firstSector = le32(record + 2);
        entry.directory = (record[25] & 0x02) != 0;
        const uint64_t room = entry.firstSector < sectors ? uint64_t(sectors - entry.firstSector) * userDataSize : 0;
        entry.size = uint32_t(std::min<uint64_t>(le32(record + 10), room));
        listing.push_back(std::move(entry));
    }
    return true;
}

const Disc::DirEntry* Disc::findFile(std::string_view path) const
{
    const std::string wanted = normalizeIsoName(path);
    for (const DirEntry& entry : listing)
        if (normalizeIsoName(entry.name) == wanted)
            return &entry;
    return nullptr;
}

bool Disc::readFile(std::string_view path, std::vector<uint8_t>& out, std::size_t limit, std::string* reason)
{
    const DirEntry* entry = findFile(path);
    if (!entry) {
        if (reason)
            *reason = "there is no " + std::string(path) + " on the disc";
        return false;
    }
    if (entry->size > limit) {
        if (reason)
            *reason = entry->name + " is " + std::to_string(entry->size) + " bytes, more than the " +
                      std::to_string(limit) + " it may have";
        return false;
    }
    out.assign(entry->size, 0);
    uint8_t data[userDataSize];
    uint32_t sector = entry->firstSector;
    for (std::size_t done = 0; done < out.size(); done += userDataSize, ++sector) {
        if (!readUserData(sector, data)) {
            if (reason)
                *reason = "cannot read sector " + std::to_string(sector) + " of " + entry->name;
            return false;
        }
        std::memcpy(out.data() + done, data, std::min<std::size_t>(userDataSize, out.size() - done));
    }
    return true;
}

bool Disc::readBytes(uint32_t sector, uint32_t offset, uint32_t count, uint8_t* destination)
{
    sector += offset / userDataSize;
    offset %= userDataSize;
    uint8_t data[userDataSize];
    while (count != 0) {
        if (!readUserData(sector, data))
            return false;
        const uint32_t part = std::min(userDataSize - offset, count);
        std::memcpy(destination, data + offset, part);
        destination += part;
        count -= part;
        ++sector;
        offset = 0;
    }
    return true;
}

} // namespace qv
