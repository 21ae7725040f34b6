#include "world/stage/archive_path.h"

#include <vector>

namespace qv {

bool normaliseArchivePath(const std::string& path, std::string& out)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\')
            continue;
        std::string part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    out = std::move(joined);
    return true;
}

} // namespace qv
