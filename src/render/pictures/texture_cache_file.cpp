#include "render/pictures/texture_cache_file.h"

#include "base/bytes.h"
#include "platform/new_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace qv {

namespace {

constexpr uint32_t kVersion = 2;
constexpr uint32_t kMostLevels = 16;
constexpr size_t kHeaderBytes = 24;
// A level is read in pieces of this size, so a header that promises gigabytes costs no
// more memory than the file really holds.
constexpr size_t kReadPiece = size_t(1) << 20;

struct Header {
    uint8_t format = 0;
    bool srgb = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
};

bool parseHeader(const uint8_t* p, Header& header)
{
    if (std::memcmp(p, "QVBC", 4) != 0 || le32(p + 4) != kVersion)
        return false;
    header.format = p[8];
    header.srgb = p[9] != 0;
    header.width = le32(p + 12);
    header.height = le32(p + 16);
    header.levels = le32(p + 20);
    return header.format <= uint8_t(BlockFormat::Bc5) && header.width != 0 && header.height != 0 &&
           header.levels >= 1 && header.levels <= kMostLevels;
}

void fillTexture(const Header& header, std::vector<std::vector<uint8_t>>&& levels, BlockTexture& out)
{
    out.format = BlockFormat(header.format);
    out.srgb = header.srgb;
    out.width = header.width;
    out.height = header.height;
    out.mips = std::move(levels);
    out.fromCache = true;
    out.name.clear();
}

// Reads `count` bytes from the source into `level`, piece by piece.
template <class Read>
bool readLevel(Read&& read, uint64_t count, std::vector<uint8_t>& level)
{
    level.clear();
    while (level.size() < count) {
        const size_t piece = size_t(std::min<uint64_t>(kReadPiece, count - level.size()));
        const size_t at = level.size();
        level.resize(at + piece);
        if (!read(level.data() + at, piece))
            return false;
    }
    return true;
}

template <class Read>
bool readTexture(Read&& read, BlockTexture& out)
{
    uint8_t head[kHeaderBytes];
    Header header;
    if (!read(head, kHeaderBytes) || !parseHeader(head, header))
        return false;
    std::vector<std::vector<uint8_t>> levels(header.levels);
    for (uint32_t i = 0; i < header.levels; ++i) {
        uint8_t word[4];
        if (!read(word, 4))
            return false;
        const uint64_t count = le32(word);
        if (count != blockLevelBytes(BlockFormat(header.format), header.width, header.height, i))
            return false;
        if (!readLevel(read, count, levels[i]))
            return false;
    }
    fillTexture(header, std::move(levels), out);
    return true;
}

} // namespace

uint64_t blockLevelBytes(BlockFormat format, uint32_t width, uint32_t height, uint32_t level)
{
    const uint64_t w = level >= 32 ? 1 : std::max<uint64_t>(1, width >> level);
    const uint64_t h = level >= 32 ? 1 : std::max<uint64_t>(1, height >> level);
    const uint64_t units = format == BlockFormat::Rgba8 ? w * h : ((w + 3) / 4) * ((h + 3) / 4);
    const uint64_t each = format == BlockFormat::Rgba8 ? 4 : 16;
    return units > UINT64_MAX / each ? UINT64_MAX : units * each;
}

uint64_t hashBytes64(const uint8_t* bytes, size_t length, uint64_t seed)
{
    uint64_t h = seed;
    size_t at = 0;
    for (; length - at >= 8; at += 8) {
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word |= uint64_t(bytes[at + i]) << (8 * i);
        h ^= word;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    for (; at < length; ++at) {
        h ^= bytes[at];
        h *= 0x100000001b3ULL;
    }
    return h;
}

bool readTextureCacheStream(std::FILE* file, BlockTexture& out)
{
    return readTexture([file](uint8_t* to, size_t count) { return std::fread(to, 1, count, file) == count; }, out);
}

bool readTextureCacheBytes(std::span<const uint8_t> bytes, size_t& position, BlockTexture& out)
{
    size_t at = position;
    const bool ok = readTexture(
        [&](uint8_t* to, size_t count) {
            if (at > bytes.size() || bytes.size() - at < count)
                return false;
            std::memcpy(to, bytes.data() + at, count);
            at += count;
            return true;
        },
        out);
    position = at;
    return ok;
}

bool readTextureCacheFile(const std::string& path, BlockTexture& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = readTextureCacheStream(file, out);
    std::fclose(file);
    return ok;
}

bool writeTextureCacheFile(const std::string& path, const BlockTexture& texture)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // The passing name a write cut short left goes first; the file is then made anew, never
    // written where a link at the name leads.
    const std::string part = path + ".part";
    std::filesystem::remove(part, ec);
    std::string reason;
    std::FILE* file = plat::createNewFile(part, reason);
    if (!file)
        return false;
    uint8_t head[kHeaderBytes] = {'Q', 'V', 'B', 'C'};
    putLe32(head + 4, kVersion);
    head[8] = uint8_t(texture.format);
    head[9] = texture.srgb ? 1 : 0;
    putLe32(head + 12, texture.width);
    putLe32(head + 16, texture.height);
    putLe32(head + 20, uint32_t(texture.mips.size()));
    bool ok = std::fwrite(head, 1, kHeaderBytes, file) == kHeaderBytes;
    for (size_t i = 0; ok && i < texture.mips.size(); ++i) {
        const std::vector<uint8_t>& level = texture.mips[i];
        uint8_t word[4];
        putLe32(word, uint32_t(level.size()));
        ok = std::fwrite(word, 1, 4, file) == 4 && std::fwrite(level.data(), 1, level.size(), file) == level.size();
    }
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        std::filesystem::rename(part, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

} // namespace qv
