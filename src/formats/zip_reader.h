#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

// One ZIP archive: its central directory read once, then single members on request,
// stored or deflated, each checked against the directory's sizes and CRC-32. ZIP64,
// split archives and encrypted members are refused.
class ZipReader {
public:
    struct Member {
        std::string name; // bytes as stored: case and separators untouched
        uint16_t method = 0;
        uint16_t flags = 0;
        uint32_t crc32 = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
        uint32_t headerOffset = 0;
    };

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Closes whatever was held, then reads the archive's directory. Without keepOpen the
    // file is closed again and every member read opens it anew. On failure the reason is
    // the path, ": " and a sentence, and the reader is left closed.
    bool readDirectory(const std::string& path, std::string* reason, bool keepOpen);
    // The member's bytes. On failure `out` is empty and the reason is the path, ": ", the
    // name, ": " and a sentence. Several threads may read members at once.
    bool readMember(const std::string& name, std::vector<uint8_t>& out, std::string* reason);
    // Closes the file and forgets the directory; the path stays.
    void close();
    // Byte-exact lookup: no case folding, "/" and "\" differ.
    const Member* findMember(const std::string& name) const;
    bool readAt(int64_t offset, void* buffer, size_t count);

    bool isOpen() const { return opened_; }
    const std::string& path() const { return path_; }
    uint64_t size() const { return size_; }
    // FNV-1a 64 of the directory's bytes: with size, tells one version of an archive from another.
    uint64_t fingerprint() const { return fingerprint_; }
    const std::vector<Member>& members() const { return members_; }

private:
    // The directory reader's refusal: the path, ": " and the reason into `error` when one
    // was asked for, then the reader closed; always false.
    bool failDirectory(const std::string& reason, std::string* error);

    std::FILE* file_ = nullptr;
    bool opened_ = false;
    std::string path_;
    uint64_t size_ = 0;
    uint64_t fingerprint_ = 0;
    std::vector<Member> members_;
    std::unordered_map<std::string, size_t> index_;
    std::mutex readLock_;
};

// Seeks a file the caller opened and reads count bytes; false on a failed seek or a short read.
bool readFileRange(std::FILE* file, int64_t offset, void* buffer, size_t count);

} // namespace qv
