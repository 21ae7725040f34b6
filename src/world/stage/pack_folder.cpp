#include "world/stage/pack_folder.h"

#include "platform/file_read.h"
#include "world/stage/archive_path.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace qv {

namespace {

// A pack's pictures and films, each far under this.
constexpr plat::FileCap packFileCap{"a file of a pack", 1u << 30};

} // namespace

bool PackFolder::open(const std::string& path, const std::string& name)
{
    path_ = path;
    isFolder_ = false;
    reason_.clear();
    zip_.close();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        isFolder_ = true;
        return fs::exists(path + "/" + name, ec);
    }
    if (!fs::exists(path, ec) || ec)
        return false;
    if (zip_.readDirectory(path, &reason_, true) && !zip_.findMember(name))
        reason_ = path + " holds no " + name;
    return true;
}

bool PackFolder::readFile(const std::string& name, std::vector<uint8_t>& out, std::string* reason)
{
    if (!isFolder_)
        return zip_.readMember(name, out, reason);
    out.clear();
    std::string inside;
    if (!normaliseArchivePath(name, inside)) {
        if (reason)
            *reason = path_ + "/" + name + " is outside " + path_;
        return false;
    }
    const std::string joined = path_ + "/" + inside;
    std::string why;
    if (!plat::readFileInFolder(path_, joined, packFileCap, out, why)) {
        out.clear();
        if (reason)
            *reason = why;
        return false;
    }
    return true;
}

} // namespace qv
