#include "world/host/lamp_table_cache.h"

#include "world/host/lamp_table.h"
#include "world/stage/archive_path.h"
#include "world/stage/package_folder.h"

#include <filesystem>

namespace qv {

namespace {

// The cache's key: the name under the package's folder, whether or not the file is there,
// so that two packages missing a table of one name keep their own failures.
std::string lampTablePath(const PackageFolder& package, const std::string& name)
{
    std::string inside;
    if (package.base.empty() || name.empty() || std::filesystem::path(name).has_root_path() ||
        !normaliseArchivePath(name, inside) || inside.empty())
        return name;
    return (std::filesystem::path(package.base) / inside).lexically_normal().string();
}

} // namespace

std::shared_ptr<const LampTable> LampTableCache::get(const std::string& name, const PackageFolder& package,
                                                     std::string* reason)
{
    std::lock_guard lock(mutex_);
    const std::string path = lampTablePath(package, name);
    if (auto known = tables_.find(path); known != tables_.end()) {
        if (!known->second && reason)
            *reason = failures_[path];
        return known->second;
    }
    auto table = std::make_shared<LampTable>();
    table->path = path;
    std::string text, why;
    if (!readLampTableText(package, name, text, why) || !table->parse(text, why)) {
        failures_[path] = why;
        tables_[path] = nullptr;
        if (reason)
            *reason = why;
        return nullptr;
    }
    tables_[path] = table;
    return table;
}

} // namespace qv
