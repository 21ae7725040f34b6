#include "world/host/folder_holds.h"

#include "base/ascii_case.h"

#include <algorithm>
#include <filesystem>

namespace qv {

std::string folderKey(const std::string& path)
{
    std::string slashes = path;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(slashes, error);
    if (error)
        absolute = slashes;
    std::string key = toLower(absolute.lexically_normal().generic_string());
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

bool folderHolds(const std::string& folder, const std::string& package)
{
    if (folder.empty() || package.empty())
        return false;
    const std::string outer = folderKey(folder);
    const std::string inner = folderKey(package);
    return inner.size() > outer.size() + 1 && inner.starts_with(outer) && inner[outer.size()] == '/';
}

} // namespace qv
