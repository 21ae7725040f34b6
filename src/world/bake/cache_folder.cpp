#include "world/bake/cache_folder.h"

#include "platform/log.h"
#include "platform/os.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

// The portable cache beside the program; empty when none stands there.
fs::path portableCache()
{
    fs::path program;
    std::string ignored;
    std::error_code error;
    if (!plat::programPath(program, ignored) || program.empty())
        return {};
    const fs::path folder = program.parent_path() / "cache";
    return fs::is_directory(folder, error) ? folder : fs::path();
}

// Makes the folder when it is missing, with only the user's access, then checks that it is
// the user's own: made by another first, or a link put there, it is refused.
bool makeOwnFolder(const fs::path& folder, std::string& reason)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "the cache folder " + quoted(folder) + " could not be made (" + std::strerror(errno) + ")";
        return false;
    }
    return folderIsUsersOwn(folder, folderFacts(folder), uint32_t(::geteuid()), reason);
}

// Makes each missing folder of the path, with only the user's access (the XDG rule for the
// cache folder itself); folders already there are left as they are.
bool makeParents(const fs::path& folder, std::string& reason)
{
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = "the cache folder " + quoted(made) + " could not be made (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

} // namespace

FolderFacts folderFacts(const fs::path& folder)
{
    FolderFacts facts;
    struct stat record {};
    if (::lstat(folder.c_str(), &record) != 0)
        return facts;
    facts.exists = true;
    facts.isLink = S_ISLNK(record.st_mode);
    facts.isFolder = S_ISDIR(record.st_mode);
    facts.owner = uint32_t(record.st_uid);
    facts.mode = uint32_t(record.st_mode & 07777);
    return facts;
}

bool folderIsUsersOwn(const fs::path& folder, const FolderFacts& facts, uint32_t user, std::string& reason)
{
    const std::string name = "the cache folder " + quoted(folder);
    if (!facts.exists)
        reason = name + " is not there";
    else if (facts.isLink)
        reason = name + " is a link, not a folder of its own";
    else if (!facts.isFolder)
        reason = name + " is not a folder";
    else if (facts.owner != user)
        reason = name + " belongs to another user (" + std::to_string(facts.owner) + ")";
    else if ((facts.mode & 022) != 0)
        reason = name + " may be written by other users";
    else
        return true;
    return false;
}

bool cacheFolder(const char* name, const char* xdgName, fs::path& out, std::string& reason)
{
    if (const fs::path portable = portableCache(); !portable.empty()) {
        std::error_code error;
        const bool here = fs::equivalent(fs::current_path(error), portable.parent_path(), error);
        out = (here ? fs::path("cache") : portable) / name;
        return true;
    }
    fs::path userCache;
    if (!plat::cacheFolder(userCache, reason))
        return false;
    const fs::path root = userCache / "quav";
    const fs::path folder = root / xdgName;
    if (!makeParents(userCache, reason) || !makeOwnFolder(root, reason) || !makeOwnFolder(folder, reason))
        return false;
    out = folder;
    return true;
}

fs::path cacheFolderOrNone(const char* name, const char* xdgName)
{
    fs::path folder;
    std::string reason;
    if (cacheFolder(name, xdgName, folder, reason))
        return folder;
    logLine("cache", "%s, so this run keeps no %s", reason.c_str(), name);
    return {};
}

} // namespace qv
