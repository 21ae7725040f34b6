#include "render/stage/zip_reader_cache.h"

#include "formats/zip_reader.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace qv {

std::shared_ptr<ZipReader> openZipReader(const std::string& path)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<ZipReader>> readers;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = readers.find(path);
    if (found != readers.end())
        return found->second;
    std::shared_ptr<ZipReader> reader;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        reader = std::make_shared<ZipReader>();
        if (!reader->readDirectory(path, nullptr, true))
            reader.reset();
    }
    readers.emplace(path, reader);
    return reader;
}

} // namespace qv
