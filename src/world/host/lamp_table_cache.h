#pragma once

// The lamp tables of a run, each file read once and shared by every lamp that names it; a
// file that failed stays failed, its sentence given again to each later lamp.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qv {

struct LampTable;
struct PackageFolder;

class LampTableCache {
public:
    // The table the lamp names in its package, or null with the reason (when asked for).
    // Safe from any thread: a new file is read and parsed under the cache's lock, so one
    // file is never read twice.
    std::shared_ptr<const LampTable> get(const std::string& name, const PackageFolder& package,
                                         std::string* reason = nullptr);

private:
    std::mutex mutex_;
    // A null table records a failed path.
    std::map<std::string, std::shared_ptr<const LampTable>> tables_;
    std::map<std::string, std::string> failures_;
};

} // namespace qv
