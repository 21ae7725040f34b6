#include "world/trees/tree_caches.h"

#include "platform/file_read.h"
#include "platform/new_file.h"
#include "world/trees/tree_assets.h"

#include <array>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace qv {

namespace {

static_assert(std::endian::native == std::endian::little, "the cache files are written as the memory holds them");

// The second layout shades the views' leaves as the full model does: a file of the first is
// baked again, and the second's files take a name of their own beside the first's.
constexpr char kImpostorMagic[8] = {'Q', 'T', 'R', 'I', 'M', 'P', 'I', '2'};
constexpr char kLightingMagic[8] = {'T', 'R', 'L', 'I', 'G', 'H', 'T', '1'};

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> impostorHeader(uint64_t key)
{
    std::vector<uint8_t> h(kImpostorMagic, kImpostorMagic + 8);
    put64(h, key);
    put32(h, kImpostorSide);
    put32(h, kImpostorFrames);
    return h;
}

std::vector<uint8_t> lightingHeader(uint64_t key)
{
    std::vector<uint8_t> h(kLightingMagic, kLightingMagic + 8);
    put64(h, key);
    for (uint32_t v : {1u, kLightX, kLightY, kLightZ, kTreeModels, 0u})
        put32(h, v);
    return h;
}

// The whole file when it is exactly the header's and the planes' size and starts with the
// header expected.
bool readWhole(const std::filesystem::path& path, const std::vector<uint8_t>& header, size_t words,
               std::vector<uint8_t>& data)
{
    const uint64_t bytes = header.size() + uint64_t(words) * 4 * 2;
    std::string reason;
    return plat::readWholeFile(path, {"a forest cache", bytes}, data, reason) && data.size() == bytes &&
           std::memcmp(data.data(), header.data(), header.size()) == 0;
}

void planeFrom(const std::vector<uint8_t>& data, size_t offset, size_t words, std::vector<uint32_t>& plane)
{
    plane.resize(words);
    std::memcpy(plane.data(), data.data() + offset, words * 4);
}

bool writeWhole(const std::filesystem::path& path, const std::vector<uint8_t>& header,
                const std::vector<uint32_t>& first, const std::vector<uint32_t>& second)
{
    // A file of its own, made here: never written where a link at the name leads.
    std::string reason;
    std::FILE* out = plat::createNewFile(path, reason);
    if (!out)
        return false;
    const bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                         std::fwrite(first.data(), 4, first.size(), out) == first.size() &&
                         std::fwrite(second.data(), 4, second.size(), out) == second.size();
    return std::fclose(out) == 0 && written;
}

// Both files: a header, then two planes of as many words; the count says the record is whole.
struct CacheLayout {
    std::vector<uint8_t> header;
    size_t words;
    std::vector<uint32_t>& first;
    std::vector<uint32_t>& second;
    uint32_t& count;
    uint32_t wholeCount;
};

bool cacheFile(const std::filesystem::path& path, CacheLayout& layout, bool write)
{
    if (write) {
        if (layout.count != layout.wholeCount || layout.first.size() != layout.words ||
            layout.second.size() != layout.words)
            return false;
        return writeWhole(path, layout.header, layout.first, layout.second);
    }
    std::vector<uint8_t> data;
    if (!readWhole(path, layout.header, layout.words, data))
        return false;
    planeFrom(data, layout.header.size(), layout.words, layout.first);
    planeFrom(data, layout.header.size() + layout.words * 4, layout.words, layout.second);
    layout.count = layout.wholeCount;
    return true;
}

template <typename Record>
bool writeThrough(const std::filesystem::path& path, uint64_t key, Record& record, TreeCacheFile<Record> file)
{
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return false;
    }
    // Runs sharing the folder write under names of their own; the clock's ticks tell them apart.
    const long long ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(ticks);
    if (!file(temp, key, record, true)) {
        std::filesystem::remove(temp, error);
        return false;
    }
    std::filesystem::rename(temp, path, error);
    if (!error)
        return true;
    // Another writer may have put a sound file there first: that one is kept.
    Record scratch;
    if (file(path, key, scratch, false)) {
        std::filesystem::remove(temp, error);
        return true;
    }
    std::filesystem::remove(path, error);
    std::filesystem::rename(temp, path, error);
    if (!error)
        return true;
    std::filesystem::remove(temp, error);
    return false;
}

} // namespace

std::string impostorCacheName(uint64_t key)
{
    char name[64];
    std::snprintf(name, sizeof name, "impostors-%016" PRIx64 "-r2.cache", key);
    return name;
}

std::string lightingCacheName(uint64_t key)
{
    char name[64];
    std::snprintf(name, sizeof name, "lighting-%016" PRIx64 "-r1.cache", key);
    return name;
}

bool impostorCacheFile(const std::filesystem::path& path, uint64_t key, TreeImpostors& impostors, bool write)
{
    CacheLayout layout{impostorHeader(key),    kImpostorWords,   impostors.colourTexels,
                       impostors.normalTexels, impostors.frames, kImpostorFrames};
    if (cacheFile(path, layout, write))
        return true;
    if (!write)
        impostors = TreeImpostors{};
    return false;
}

bool lightingCacheFile(const std::filesystem::path& path, uint64_t key, TreeLighting& lighting, bool write)
{
    CacheLayout layout{lightingHeader(key), kLightWords,     lighting.planeA,
                       lighting.planeB,     lighting.models, kTreeModels};
    if (cacheFile(path, layout, write))
        return true;
    if (!write)
        lighting = TreeLighting{};
    return false;
}

bool writeThroughTemp(const std::filesystem::path& path, uint64_t key, TreeImpostors& record,
                      TreeCacheFile<TreeImpostors> file)
{
    return writeThrough(path, key, record, file);
}

bool writeThroughTemp(const std::filesystem::path& path, uint64_t key, TreeLighting& record,
                      TreeCacheFile<TreeLighting> file)
{
    return writeThrough(path, key, record, file);
}

} // namespace qv
