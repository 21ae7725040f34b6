#include "render/pictures/maps_archive.h"

#include "formats/zip_reader.h"
#include "render/pictures/texture_cache_file.h"

#include <filesystem>

namespace qv {

bool openMapsArchive(const std::string& folder, const std::string& fileName, BlockTexture& out)
{
    if (fileName.empty())
        return false;
    const std::string path = folder + "/" + fileName.substr(0, 1) + ".maps";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    ZipReader archive;
    if (!archive.readDirectory(path, nullptr, false) || !archive.findMember(fileName))
        return false;
    std::vector<uint8_t> bytes;
    if (!archive.readMember(fileName, bytes, nullptr))
        return false;
    size_t position = 0;
    return readTextureCacheBytes(bytes, position, out);
}

} // namespace qv
