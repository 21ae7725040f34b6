#pragma once

#include <filesystem>

namespace qv::plat {

// Where a path leads once its links are followed (the path itself when it is no link).
// dangling: the path is a link and what it leads to does not exist (or the links loop).
struct LinkEnd {
    std::filesystem::path path;
    bool dangling = false;
};

LinkEnd followLinks(const std::filesystem::path& path);

} // namespace qv::plat
