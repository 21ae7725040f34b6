#include "world/stage/archive_cache.h"

#include "formats/zip_reader.h"

#include <filesystem>
#include <limits>

namespace qv {

using folder_source_detail::Archive;

std::shared_ptr<Archive> ArchiveCache::archiveFor(const std::string& archivePath)
{
    std::error_code ec;
    int64_t size = int64_t(std::filesystem::file_size(archivePath, ec));
    int64_t writeTime = 0;
    if (ec) {
        size = -1;
    } else {
        auto time = std::filesystem::last_write_time(archivePath, ec);
        writeTime = ec ? std::numeric_limits<int64_t>::min() : int64_t(time.time_since_epoch().count());
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = archives_.find(archivePath);
        if (found != archives_.end() && found->second->size == size && found->second->writeTime == writeTime)
            return found->second;
    }
    // Read outside the lock: two threads may both read one archive; the last stored wins.
    auto archive = std::make_shared<Archive>();
    archive->size = size;
    archive->writeTime = writeTime;
    auto reader = std::make_shared<ZipReader>();
    if (reader->readDirectory(archivePath, &archive->error, false)) {
        for (const auto& member : reader->members())
            for (size_t slash = member.name.find('/'); slash != std::string::npos;
                 slash = member.name.find('/', slash + 1))
                archive->folders.insert(member.name.substr(0, slash + 1));
        archive->reader = std::move(reader);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    archives_[archivePath] = archive;
    return archive;
}

} // namespace qv
