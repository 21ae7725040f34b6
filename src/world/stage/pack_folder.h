#pragma once
#include "formats/zip_reader.h"

#include <string>
#include <vector>

namespace qv {

// A pack named by one path that is either a folder or a ZIP archive, marked by a file
// such as "manifest.txt". The archive is held open while the pack is used; names read
// from a folder never leave it.
class PackFolder {
public:
    // True for an existing folder holding `name`, or for any existing file; the pack
    // serves only when `reason` is empty as well.
    bool open(const std::string& path, const std::string& name);
    // Archive members are looked up exactly as named.
    bool readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason);

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    bool isFolder() const { return isFolder_; }
    ZipReader& zip() { return zip_; }

private:
    std::string path_;
    std::string reason_;
    bool isFolder_ = false;
    ZipReader zip_;
};

} // namespace qv
