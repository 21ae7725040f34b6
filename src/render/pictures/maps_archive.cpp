#include "render/pictures/maps_archive.h"

#include "formats/zip_reader.h"
#include "formats/zip_reader_cache.h"
#include "render/pictures/texture_cache_file.h"

namespace qv {

bool openMapsArchive(ZipReaderCache& archives, const std::string& folder, const std::string& fileName,
                     BlockTexture& out)
{
    const std::string path = folder + "/" + fileName.substr(0, 1) + ".maps";
    const std::shared_ptr<ZipReader> archive = archives.openZipReader(path);
    if (!archive || !archive->findMember(fileName))
        return false;
    std::vector<uint8_t> bytes;
    if (!archive->readMember(fileName, bytes, nullptr))
        return false;
    size_t position = 0;
    return readTextureCacheBytes(bytes, position, out);
}

} // namespace qv
