#include "formats/zip_reader.h"

#include "base/bytes.h"
#include "base/fnv64.h"
#include "formats/crc32.h"
#include "formats/inflate.h"

#include <algorithm>
#include <filesystem>

namespace qv {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecord = 22;
constexpr size_t kEntryFixed = 46;
constexpr size_t kLocalFixed = 30;
constexpr uint64_t kLargestArchive = uint64_t(1) << 31; // later seeks take signed 32-bit offsets
// No DEFLATE stream yields more than 1032 bytes per packed byte (a 258-byte match coded
// in two bits); a member claiming more cannot be genuine and gets no buffer of that size.
constexpr uint64_t kMostInflatedPerByte = 1032;

} // namespace

bool readFileRange(std::FILE* file, int64_t offset, void* buffer, size_t count)
{
    if (std::fseek(file, long(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, count, file) == count;
}

ZipReader::~ZipReader()
{
    close();
}

void ZipReader::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    opened_ = false;
    members_.clear();
    index_.clear();
    size_ = 0;
    fingerprint_ = 0;
}

const ZipReader::Member* ZipReader::findMember(const std::string& name) const
{
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &members_[it->second];
}

bool ZipReader::readAt(int64_t offset, void* buffer, size_t count)
{
    return file_ && readFileRange(file_, offset, buffer, count);
}

bool ZipReader::failDirectory(const std::string& reason, std::string* error)
{
    if (error)
        *error = path_ + ": " + reason;
    close();
    return false;
}

bool ZipReader::readDirectory(const std::string& path, std::string* reason, bool keepOpen)
{
    close();
    path_ = path;

    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec)
        return failDirectory("cannot be read", reason);
    if (fileSize >= kLargestArchive)
        return failDirectory("is larger than 2 GB, which is not read", reason);
    if (fileSize < kEndRecord)
        return failDirectory("is not a zip archive", reason);
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return failDirectory("cannot open", reason);
    size_ = fileSize;

    const size_t tailLength = size_t(std::min<uint64_t>(fileSize, 65535 + kEndRecord));
    std::vector<uint8_t> tail(tailLength);
    if (!readAt(int64_t(fileSize - tailLength), tail.data(), tailLength))
        return failDirectory("cannot be read to its end", reason);
    const uint8_t* end = nullptr;
    for (size_t p = tailLength - kEndRecord + 1; p-- > 0;) {
        if (le32(&tail[p]) == kEndSignature && p + kEndRecord + le16(&tail[p + 20]) == tailLength) {
            end = &tail[p];
            break;
        }
    }
    if (!end)
        return failDirectory("is not a zip archive (no end record)", reason);
    const uint16_t thisDisk = le16(end + 4), directoryDisk = le16(end + 6);
    const uint16_t entriesHere = le16(end + 8), total = le16(end + 10);
    const uint32_t directorySize = le32(end + 12), directoryOffset = le32(end + 16);
    if (total == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu)
        return failDirectory("is a ZIP64 archive, which is not read", reason);
    if (thisDisk != 0 || directoryDisk != 0 || entriesHere != total)
        return failDirectory("is split over several disks, which is not read", reason);
    if (uint64_t(directoryOffset) + directorySize > fileSize)
        return failDirectory("has a directory past its end", reason);
    std::vector<uint8_t> directory(directorySize);
    if (directorySize > 0 && !readAt(directoryOffset, directory.data(), directorySize))
        return failDirectory("cannot read its directory", reason);

    members_.reserve(std::min<size_t>(total, directorySize / kEntryFixed));
    size_t at = 0;
    for (uint32_t i = 0; i < total; ++i) {
        if (directorySize - at < kEntryFixed || le32(&directory[at]) != kEntrySignature)
            return failDirectory("has a malformed directory", reason);
        const uint8_t* e = &directory[at];
        const size_t nameLength = le16(e + 28);
        const size_t entryEnd = at + kEntryFixed + nameLength + le16(e + 30) + le16(e + 32);
        if (entryEnd > directorySize)
            return failDirectory("has a malformed directory", reason);
        Member m;
        m.name.assign(reinterpret_cast<const char*>(e + kEntryFixed), nameLength);
        m.flags = le16(e + 8);
        m.method = le16(e + 10);
        m.crc32 = le32(e + 16);
        m.packedSize = le32(e + 20);
        m.size = le32(e + 24);
        m.headerOffset = le32(e + 42);
        if (m.packedSize == 0xFFFFFFFFu || m.size == 0xFFFFFFFFu || m.headerOffset == 0xFFFFFFFFu)
            return failDirectory("has a ZIP64 member, which is not read: " + m.name, reason);
        if (index_.count(m.name))
            return failDirectory("names " + m.name + " twice", reason);
        index_.emplace(m.name, members_.size());
        members_.push_back(std::move(m));
        at = entryEnd;
    }

    Fnv64 hash;
    hash.bytes(directory.data(), directory.size());
    fingerprint_ = hash.value;
    opened_ = true;
    if (!keepOpen) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return true;
}

bool ZipReader::readMember(const std::string& name, std::vector<uint8_t>& out, std::string* reason)
{
    out.clear();
    auto fail = [&](const std::string& sentence) {
        if (reason)
            *reason = path_ + ": " + name + ": " + sentence;
        out.clear();
        return false;
    };
    const Member* m = findMember(name);
    if (!m)
        return fail("no such member");
    if (m->flags & 1)
        return fail("is encrypted, which is not read");
    if (m->method != 0 && m->method != 8)
        return fail("is compressed by method " + std::to_string(m->method) +
                    ", which is not read (stored and deflate are)");

    std::vector<uint8_t> packed;
    {
        std::lock_guard<std::mutex> lock(readLock_);
        std::FILE* file = file_;
        struct Closer {
            std::FILE* owned = nullptr;
            ~Closer()
            {
                if (owned)
                    std::fclose(owned);
            }
        } closer;
        if (!file) {
            if (!opened_)
                return fail("the archive is not open");
            file = closer.owned = std::fopen(path_.c_str(), "rb");
            if (!file)
                return fail("the archive cannot be opened");
            if (std::fseek(file, 0, SEEK_END) != 0 || uint64_t(std::ftell(file)) != size_)
                return fail("the archive has changed since its directory was read");
        }
        uint8_t local[kLocalFixed];
        if (!readFileRange(file, m->headerOffset, local, kLocalFixed) || le32(local) != kLocalSignature)
            return fail("its local header is not one");
        const uint64_t dataStart = uint64_t(m->headerOffset) + kLocalFixed + le16(local + 26) + le16(local + 28);
        if (dataStart + m->packedSize > size_)
            return fail("runs past the archive's end");
        // Sized only once the bytes are known to lie inside the archive.
        packed.resize(m->packedSize);
        if (m->packedSize != 0 && !readFileRange(file, int64_t(dataStart), packed.data(), packed.size()))
            return fail("cannot be read");
    }

    if (m->method == 8) {
        if (m->size > uint64_t(m->packedSize) * kMostInflatedPerByte)
            return fail("does not inflate to its size");
        out.reserve(m->size + inflateSlack);
        InflateStream stream;
        stream.input = packed.data();
        stream.size = packed.size();
        stream.outputLimit = uint64_t(m->size) + 1;
        if (!inflate(stream, out) || out.size() != m->size)
            return fail("does not inflate to its size");
    } else {
        if (m->size != m->packedSize)
            return fail("is stored at another size than its own");
        out = std::move(packed);
    }
    if (~crc32(out.data(), out.size(), 0xFFFFFFFFu) != m->crc32)
        return fail("its CRC-32 is wrong");
    return true;
}

} // namespace qv
