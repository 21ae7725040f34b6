#pragma once
#include "world/stage/folder_source.h"

#include <string>
#include <vector>

namespace qv {

// A model package's base path with the folder source over it. Names the source holds
// are read from it; other paths are read from disk only when they lie inside the base.
struct PackageFolder {
    std::string base;
    FolderSource source;

    bool readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const;
    // base/name, lexically normal, when the source has the name; else the name unchanged.
    std::string pathOf(const std::string& name) const;
};

} // namespace qv
