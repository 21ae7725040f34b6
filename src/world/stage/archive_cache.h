#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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

} // namespace folder_source_detail

// The archives that stood for folders, kept by whoever resolves folders (the model packages'
// services, a stage reading) so that an archive's directory is read once while it stays the
// same. Several threads may ask at once.
class ArchiveCache {
public:
    // The record of the archive, read again whenever its size or write time changed. Never null.
    std::shared_ptr<folder_source_detail::Archive> archiveFor(const std::string& archivePath);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<folder_source_detail::Archive>> archives_;
};

} // namespace qv
