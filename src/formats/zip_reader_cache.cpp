#include "formats/zip_reader_cache.h"

#include "formats/zip_reader.h"

#include <filesystem>

namespace qv {

std::shared_ptr<ZipReader> ZipReaderCache::openZipReader(const std::string& path)
{
    // The directory is read under the lock, so no two threads open one archive.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = readers_.find(path);
    if (found != readers_.end())
        return found->second;
    std::shared_ptr<ZipReader> reader;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        reader = std::make_shared<ZipReader>();
        if (!reader->readDirectory(path, nullptr, true))
            reader.reset();
    }
    readers_.emplace(path, reader);
    return reader;
}

} // namespace qv
