#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace qv {

class ZipReader;

namespace folder_source_detail {

// One archive that stands for a folder, as it was when its directory was read.
struct Archive {
    int64_t size = -1;                       // -1: the size could not be read
    int64_t writeTime = 0;                   // file-system ticks; the lowest value when unreadable
    std::shared_ptr<ZipReader> reader;       // directory read, file closed; null on failure
    std::unordered_set<std::string> folders; // every "a/", "a/b/" the member names imply
    std::string error;                       // the directory reader's reason when reader is null
};

// The cached record of an archive, read again whenever its size or write time changed.
// Never null.
std::shared_ptr<Archive> archiveFor(const std::string& archivePath);

} // namespace folder_source_detail
} // namespace qv
