#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class ArchiveCache;

namespace folder_source_detail {
struct Archive;
}

// A named folder of art, read either from the folder on disk or from a ZIP archive
// (NAME + extension) beside it or beside a folder above it; an archive is preferred.
// Names read through it never leave the folder.
struct FolderSource {
    std::string path;          // lexically normal, "/" separators, no trailing separator
    std::string archivePath;   // empty for a plain folder
    std::string prefix;        // the folder's place in the archive: empty, or ending in "/"
    std::string archiveFolder; // the folder the archive stands for, when it also exists on disk
    std::string reason;        // why nothing stands for the name
    bool isFolder = false;
    bool missing = false;
    std::shared_ptr<folder_source_detail::Archive> archive;

    bool usable() const { return isFolder || hasArchive(); }
    // An archive whose directory was read stands for the folder.
    bool hasArchive() const;
    // prefix + name as a member name; false when it climbs above the archive's top.
    bool memberName(const std::string& name, std::string& out) const;
    // A regular file of the folder, or a member of the archive.
    bool holds(const std::string& name) const;
    // A file or a folder.
    bool exists(const std::string& name) const;
    // The whole file in `out`, or false with a reason (when one is given) and `out` empty.
    bool readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason) const;
    // Every regular file below the folder, "/" separated and relative to it, sorted
    // byte-wise, once each; empty for an unusable source.
    std::vector<std::string> listFiles() const;
    // The folder's path, and " (in " + archive + ")" when an archive stands for it.
    std::string describe() const;
};

// Settles what stands for the folder `name`: the first archive found going upwards from
// the folder itself, else the folder on disk, its directory kept in `archives`. True when
// the source is usable.
bool resolveFolderSource(FolderSource& source, const std::string& name, const std::string& extension,
                         ArchiveCache& archives);

// Whether a path exists on disk, or a ".model" archive stands for it.
bool modelPathExists(const std::string& path, ArchiveCache& archives);

} // namespace qv
