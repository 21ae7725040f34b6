#include "render/d3d12/pipelines/d3d12_pipeline_list.h"

#include "platform/file_read.h"
#include "platform/os.h"
#include "render/shaders/shader_digest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <system_error>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'Q', 'V', 'P', 'I', 'P', 'E', 'S', '1'};
constexpr size_t kHeader = 48;
constexpr uint64_t kMostPayload = 16777216;
constexpr uint64_t kMostEntries = 65536;
constexpr size_t kMostNames = 4;
constexpr size_t kLongestName = 200;
constexpr size_t kMostDescription = 4096;
constexpr float kLongestMake = 10000000.0f;
constexpr uint32_t kKeptDays = 30;
constexpr size_t kMostKept = 1024;

uint64_t little(const uint8_t* at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

void putLittle(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool nameFits(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName)
        return false;
    for (unsigned char c : name)
        if (c < 0x21 || c > 0x7E || c == '\\' || c == ':')
            return false;
    return true;
}

bool makeTimeFits(float ms)
{
    return ms >= 0.0f && ms < kLongestMake; // false for NaN
}

void payloadLanes(const uint8_t* bytes, size_t size, uint64_t lanes[2])
{
    ShaderDigest digest;
    digest.addBytes(bytes, size);
    lanes[0] = digest.lanes[0];
    lanes[1] = digest.lanes[1];
}

bool parseEntries(const uint8_t* at, size_t left, uint64_t count, std::vector<PipelineListEntry>& entries)
{
    entries.reserve(size_t(count));
    for (uint64_t n = 0; n < count; ++n) {
        if (left < 16)
            return false;
        PipelineListEntry e;
        e.day = uint32_t(little(at, 4));
        const uint32_t timeBits = uint32_t(little(at + 4, 4));
        std::memcpy(&e.makeMs, &timeBits, 4);
        const size_t names = size_t(little(at + 8, 2));
        const uint32_t reserved = uint32_t(little(at + 10, 2));
        const size_t descriptionSize = size_t(little(at + 12, 4));
        if (names > kMostNames || reserved != 0 || descriptionSize > kMostDescription || !makeTimeFits(e.makeMs))
            return false;
        at += 16;
        left -= 16;
        for (size_t i = 0; i < names; ++i) {
            if (left < 2)
                return false;
            const size_t length = size_t(little(at, 2));
            if (length == 0 || length > kLongestName || left - 2 < length)
                return false;
            e.names.emplace_back(reinterpret_cast<const char*>(at + 2), length);
            if (!nameFits(e.names.back()))
                return false;
            at += 2 + length;
            left -= 2 + length;
        }
        if (left < descriptionSize)
            return false;
        e.description.assign(at, at + descriptionSize);
        at += descriptionSize;
        left -= descriptionSize;
        entries.push_back(std::move(e));
    }
    return left == 0;
}

} // namespace

bool parsePipelineList(const uint8_t* bytes, size_t size, std::vector<PipelineListEntry>& entries)
{
    entries.clear();
    if (size < kHeader || size - kHeader > kMostPayload || std::memcmp(bytes, kMagic, 8) != 0)
        return false;
    const uint64_t payload = little(bytes + 8, 8);
    const uint64_t count = little(bytes + 32, 8);
    if (payload != size - kHeader || count > kMostEntries || little(bytes + 40, 8) != 0)
        return false;
    uint64_t lanes[2];
    payloadLanes(bytes + kHeader, size - kHeader, lanes);
    if (lanes[0] != little(bytes + 16, 8) || lanes[1] != little(bytes + 24, 8))
        return false;
    if (parseEntries(bytes + kHeader, size - kHeader, count, entries))
        return true;
    entries.clear();
    return false;
}

bool readPipelineList(const fs::path& path, std::vector<PipelineListEntry>& entries, bool* damaged)
{
    entries.clear();
    if (damaged)
        *damaged = false;
    // Only a regular file can be a damaged list: a folder or a device in its place is
    // nothing of ours, and a writer must never delete it.
    if (plat::hostFileKind(path) != plat::HostFileKind::Regular)
        return false;
    std::vector<uint8_t> bytes;
    std::string reason;
    const plat::FileCap cap{"a pipeline list", kHeader + kMostPayload};
    if (!plat::readWholeFile(path, cap, bytes, reason) || !parsePipelineList(bytes.data(), bytes.size(), entries)) {
        if (damaged)
            *damaged = true;
        return false;
    }
    return true;
}

bool writePipelineList(const fs::path& path, const std::vector<PipelineListEntry>& entries)
{
    std::vector<uint8_t> payload;
    uint64_t written = 0;
    for (const PipelineListEntry& e : entries) {
        if (written == kMostEntries)
            break;
        if (e.names.size() > kMostNames || e.description.size() > kMostDescription ||
            !std::all_of(e.names.begin(), e.names.end(), nameFits))
            continue;
        putLittle(payload, e.day, 4);
        const float ms = makeTimeFits(e.makeMs) ? e.makeMs : 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &ms, 4);
        putLittle(payload, bits, 4);
        putLittle(payload, e.names.size(), 2);
        putLittle(payload, 0, 2);
        putLittle(payload, e.description.size(), 4);
        for (const std::string& name : e.names) {
            putLittle(payload, name.size(), 2);
            payload.insert(payload.end(), name.begin(), name.end());
        }
        payload.insert(payload.end(), e.description.begin(), e.description.end());
        ++written;
    }
    std::vector<uint8_t> header(kMagic, kMagic + 8);
    uint64_t lanes[2];
    payloadLanes(payload.data(), payload.size(), lanes);
    for (uint64_t word : {uint64_t(payload.size()), lanes[0], lanes[1], written, uint64_t(0)})
        putLittle(header, word, 8);

    header.insert(header.end(), payload.begin(), payload.end());
    const std::string_view bytes(reinterpret_cast<const char*>(header.data()), header.size());
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::string reason;
    if (plat::writeFileAtomic(path, bytes, reason, plat::Existing::replaceName))
        return true;
    // The write failed: replace the file at the path only when it is damaged.
    std::vector<PipelineListEntry> there;
    bool damaged = false;
    if (readPipelineList(path, there, &damaged) || !damaged)
        return false;
    fs::remove(path, ec);
    return plat::writeFileAtomic(path, bytes, reason, plat::Existing::replaceName);
}

void mergePipelineList(std::vector<PipelineListEntry>& list, const std::vector<PipelineListEntry>& run)
{
    for (const PipelineListEntry& mine : run) {
        auto same = std::find_if(list.begin(), list.end(), [&](const PipelineListEntry& e) {
            return e.names == mine.names && e.description == mine.description;
        });
        if (same == list.end()) {
            list.push_back(mine);
            continue;
        }
        same->day = std::max(same->day, mine.day);
        if (mine.makeMs > 0)
            same->makeMs = mine.makeMs;
    }
}

void prunePipelineList(std::vector<PipelineListEntry>& list, uint32_t today)
{
    std::erase_if(list, [&](const PipelineListEntry& e) { return uint64_t(e.day) + kKeptDays < today; });
    if (list.size() <= kMostKept)
        return;
    std::stable_sort(list.begin(), list.end(),
                     [](const PipelineListEntry& a, const PipelineListEntry& b) { return a.day > b.day; });
    list.resize(kMostKept);
}

uint32_t pipelineDay()
{
    return uint32_t(std::time(nullptr) / 86400);
}

} // namespace qv
