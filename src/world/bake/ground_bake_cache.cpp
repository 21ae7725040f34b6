#include "world/bake/ground_bake_cache.h"

#include "base/fnv64.h"
#include "base/format_text.h"
#include "platform/file_read.h"
#include "world/bake/bake_key.h"
#include "world/bake/ground_bake_fields.h"
#include "world/ground/ground_build.h"
#include "world/ground/ground_load.h"
#include "world/ground/settings_digest.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

// The folder's regular files, in byte order of their UTF-8 names.
std::vector<fs::path> inputFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return files;
    for (const fs::directory_entry& entry : it) {
        std::error_code kindError;
        if (entry.is_symlink(kindError) || !entry.is_regular_file(kindError))
            continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

} // namespace

std::string bakeInputLine(const fs::path& file)
{
    const std::string name = file.filename().string();
    std::vector<uint8_t> bytes;
    std::string reason;
    // Ground files are large grids; 4 GiB holds the largest a ground folder may carry.
    if (!plat::readWholeFile(file, {"a ground file", uint64_t(4) << 30}, bytes, reason))
        return "input " + name + " unreadable\n";
    const uint64_t contents = fnv1aWords(Fnv64::start, bytes.data(), bytes.size());
    return "input " + name + " " + std::to_string(bytes.size()) + " " + strprintf("%016" PRIx64, contents) + "\n";
}

std::string groundBakeKeyText(const GroundLoadParams& params)
{
    const GroundBuildParams& build = params.build;
    // Lines are never cut: a long file name keeps its size and digest in the key.
    std::string key = strprintf("format %u\n", kGroundBakeFormat.number);
    key += strprintf("code %016" PRIx64 "\n", kGroundCodeStamp);
    const uint64_t digest = bakeSettingsDigest(build.border, build.density, build.water, build.heightsPerCell);
    key += strprintf("settings %016" PRIx64 " samples %u %u city %u traffic %08x design-bake %u\n", digest,
                     build.heightsPerCell, build.texelsPerCell, params.city ? 1u : 0u,
                     std::bit_cast<uint32_t>(params.traffic), params.city2 ? 1u : 0u);
    for (const fs::path& file : inputFiles(build.folder))
        key += bakeInputLine(file);
    return key;
}

fs::path groundBakePath(const std::string& name, uint64_t keyHash)
{
    return bakePathIn(groundCacheFolder(), name, keyHash);
}

std::string findNewestGroundBake(const std::string& name, const std::string& keyText)
{
    return explainBakeMiss(groundCacheFolder(), name, kGroundBakeFormat, keyText);
}

bool readGroundBake(const fs::path& path, const std::string& keyText, GroundBuild& build, std::string* reason,
                    const std::atomic<bool>* cancel)
{
    GroundBuild read;
    if (!readBakeFile(
            path, kGroundBakeFormat, keyText, [&](BakeReader& in) { return readGroundBakeFields(in, read, cancel); },
            reason, cancel))
        return false;
    read.set = std::move(build.set);
    build = std::move(read);
    return true;
}

bool writeGroundBake(const fs::path& path, const std::string& keyText, const GroundBuild& build, std::string* error,
                     uint64_t* bytes)
{
    bool written = true;
    const bool moved = writeBakeFile(
        path, kGroundBakeFormat, keyText,
        [&](BakeWriter& out) { written = writeGroundBakeFields(out, build, nullptr); }, error, bytes);
    return moved && written;
}

void pruneGroundCache(const std::string& name)
{
    pruneBakes(groundCacheFolder(), name);
}

} // namespace qv
