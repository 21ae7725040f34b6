#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv {

class ZipReader;

// Archives opened once by path and kept open by whoever holds the cache (the texture cache's
// ".maps" archives, held beside the cache folder for the run). A path that did not open is
// remembered as none and not tried again, and an archive changed on disk is not noticed.
// Several threads may ask at once.
class ZipReaderCache {
public:
    // The reader of the archive at `path`, its directory read and its file kept open; null
    // when the path is no regular file or its directory does not read. The same pointer for
    // the same path while the cache lives.
    std::shared_ptr<ZipReader> openZipReader(const std::string& path);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<ZipReader>> readers_;
};

} // namespace qv
