#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

// What the system's record of a folder (not of where a link leads) says.
struct FolderFacts {
    bool exists = false;
    bool isLink = false;
    bool isFolder = false;
    uint32_t owner = 0;
    uint32_t mode = 0; // the permission bits
};

// The record of the path itself, a link not followed.
FolderFacts folderFacts(const std::filesystem::path& folder);

// Whether a cache may be kept in the folder the facts describe: a folder of its own (no
// link), owned by the user, that no one else may write in. Another user who could write
// there could plant a bake or a program this program then reads, or a link it writes through.
[[nodiscard]] bool folderIsUsersOwn(const std::filesystem::path& folder, const FolderFacts& facts, uint32_t user,
                                    std::string& reason);

// Where one cache keeps its files: "cache"/name beside the program when that folder stands
// (a portable install; relative when the current folder is the program's), else the user's
// cache folder (XDG_CACHE_HOME, else HOME/.cache)/"quav"/xdgName, each folder made with only the user's access and
// checked to be the user's own. False with a sentence when there is no such folder: the run then keeps no cache of this
// kind.
[[nodiscard]] bool cacheFolder(const char* name, const char* xdgName, std::filesystem::path& out, std::string& reason);

// The same, the refusal logged as a "[cache]" line; empty when refused.
std::filesystem::path cacheFolderOrNone(const char* name, const char* xdgName);

} // namespace qv
