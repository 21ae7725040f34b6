#include "console/disc.h"

#include <algorithm>
#include <cstring>

#include "base/ascii_case.h"
#include "platform/os.h"

namespace qv {

namespace {

constexpr uint32_t regionSector = 4;
constexpr std::size_t regionTextLength = 80;

} // namespace

bool Disc::open(const std::filesystem::path& path, std::string& reason)
{
    close();
    if (toLower(path.extension().string()) == ".cue")
        return parseCue(*this, path, reason);

    // An image named by a cue sheet beside it is opened through that sheet, so that its
    // audio tracks and gaps come with it. A folder that can't be listed has no sheets to
    // offer, and the image is opened raw.
    const std::string imageName = toLower(path.filename().string());
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::vector<plat::FolderEntry> entries;
    std::string listReason;
    if (!plat::listFolder(folder, entries, listReason))
        entries.clear();
    for (const plat::FolderEntry& entry : entries) {
        const std::filesystem::path sheet = folder / entry.name;
        if (entry.isFolder || toLower(sheet.extension().string()) != ".cue")
            continue;
        const std::vector<std::string> names = cueFileNames(sheet);
        if (std::find(names.begin(), names.end(), imageName) == names.end())
            continue;
        std::string sheetReason;
        if (parseCue(*this, sheet, sheetReason))
            return true;
    }
    return openRaw(path, reason);
}

bool Disc::openRaw(const std::filesystem::path& path, std::string& reason)
{
    close();
    DiscFile file;
    if (!file.open(path, reason))
        return false;
    const int64_t size = file.size();
    if (size < 0 || size % rawSectorSize != 0 || size / rawSectorSize > UINT32_MAX) {
        reason = "image size is not a multiple of 2352 (not a raw MODE2 dump)";
        return false;
    }
    files.push_back(std::move(file));
    sectors = uint32_t(size / rawSectorSize);
    extents.push_back({0, sectors, 0, 0});
    trackList.push_back({1, 0, 0, 0, sectors});
    findRegion();
    return true;
}

void Disc::close()
{
    files.clear();
    extents.clear();
    trackList.clear();
    listing.clear();
    sectors = 0;
    regionCode = regionNone;
}

bool Disc::readSector(uint32_t sector, uint8_t* buffer)
{
    for (const Extent& extent : extents) {
        if (sector < extent.firstSector || sector - extent.firstSector >= extent.count)
            continue;
        if (extent.fileIndex < 0) {
            std::memset(buffer, 0, rawSectorSize);
            return true;
        }
        const int64_t offset = extent.byteOffset + int64_t(sector - extent.firstSector) * rawSectorSize;
        return files[std::size_t(extent.fileIndex)].readAt(offset, buffer, rawSectorSize);
    }
    return false;
}

bool Disc::readUserData(uint32_t sector, uint8_t* buffer)
{
    uint8_t raw[rawSectorSize];
    if (!readSector(sector, raw))
        return false;
    std::memcpy(buffer, raw + (raw[15] == 1 ? 16 : 24), userDataSize);
    return true;
}

const Disc::Track* Disc::trackAt(uint32_t sector) const
{
    for (const Track& track : trackList)
        if (track.firstSector <= sector && sector < track.endSector)
            return &track;
    return nullptr;
}

// The licence text in the system area names the region the disc was made for.
void Disc::findRegion()
{
    regionCode = regionNone;
    if (trackList.empty() || trackList.front().audio)
        return;
    uint8_t data[userDataSize];
    if (!readUserData(regionSector, data))
        return;
    const std::string_view text(reinterpret_cast<const char*>(data), regionTextLength);
    if (text.find("Licensed") == std::string_view::npos)
        return;
    if (text.find("Amer") != std::string_view::npos)
        regionCode = regionAmerica;
    else if (text.find("Euro") != std::string_view::npos)
        regionCode = regionEurope;
    else if (text.find("Inc.") != std::string_view::npos)
        regionCode = regionJapan;
}

} // namespace qv
