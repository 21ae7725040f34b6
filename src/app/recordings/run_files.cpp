#include "app/recordings/run_files.h"

#include "platform/os.h"

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// The path without a closing separator: "dumps/" and "dumps" are one folder.
std::filesystem::path withoutClosingSlash(const std::filesystem::path& path)
{
    return !path.has_filename() && path.has_parent_path() ? path.parent_path() : path;
}

std::filesystem::path keyOf(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return withoutClosingSlash((error ? file : absolute).lexically_normal());
}

// Why a name this run did not make is left alone, said the same way by every writer.
constexpr const char* kNotThisRuns = "there already and this run did not make it; it is left as it is";
constexpr const char* kALink = "it is a link, and a link is not followed";

std::string alreadyThere(const std::filesystem::path& file)
{
    return file.string() + " is " + kNotThisRuns;
}

std::string refusedAt(const char* verb, const std::filesystem::path& file, const std::string& why)
{
    return std::string("refused to write ") + verb + "'" + file.string() + "': " + why;
}

} // namespace

std::FILE* RunFiles::open(const std::filesystem::path& file, std::string& reason)
{
    if (file.empty()) {
        reason = "no file was named";
        return nullptr;
    }
    const std::filesystem::path key = keyOf(file);
    std::lock_guard<std::mutex> hold(madeLock);
    const bool ours = madeByThisRun.count(key) != 0;
    // "x" makes the open fail when anything is already there, without a window between a
    // look and the open.
    std::FILE* out = std::fopen(file.c_str(), ours ? "wb" : "wbx");
    if (!out) {
        if (errno == EEXIST)
            reason = alreadyThere(file);
        else
            reason = "cannot write " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    madeByThisRun.insert(key);
    return out;
}

bool RunFiles::write(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    if (file.empty()) {
        reason = "no file was named";
        return false;
    }
    const std::filesystem::path key = keyOf(file);
    std::lock_guard<std::mutex> hold(madeLock);
    const bool ours = madeByThisRun.count(key) != 0;
    // A file of this run's is replaced by name: a link put in its place is replaced too,
    // never followed to a file of someone else's.
    std::string why;
    if (!plat::writeFileAtomic(file, bytes, why, ours ? plat::Existing::replaceName : plat::Existing::keep)) {
        reason = !ours && !plat::nothingAt(file) ? alreadyThere(file) : why;
        return false;
    }
    madeByThisRun.insert(key);
    return true;
}

bool RunFiles::mayWrite(const std::filesystem::path& file, std::string& reason)
{
    if (file.empty()) {
        reason = "no file was named";
        return false;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    if (!std::filesystem::exists(status))
        return true;
    std::lock_guard<std::mutex> hold(madeLock);
    if (std::filesystem::is_symlink(status)) {
        // A writer follows a link: one put in place of a file of this run's is refused too.
        reason = refusedAt("", file, kALink);
        return false;
    }
    if (!std::filesystem::is_regular_file(status) || madeByThisRun.count(keyOf(file)) == 0) {
        reason = refusedAt("", file, std::string("it is ") + kNotThisRuns);
        return false;
    }
    return true;
}

void RunFiles::adopt(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
        return;
    std::lock_guard<std::mutex> hold(madeLock);
    madeByThisRun.insert(keyOf(file));
}

bool RunFiles::claimFolder(const std::filesystem::path& named, std::string& reason)
{
    const std::filesystem::path folder = withoutClosingSlash(named);
    if (folder.empty()) {
        reason = "no folder was named";
        return false;
    }
    const std::filesystem::path key = keyOf(folder);
    std::lock_guard<std::mutex> hold(madeLock);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
    if (std::filesystem::exists(status)) {
        if (std::filesystem::is_directory(status) && madeByThisRun.count(key) != 0)
            return true;
        reason = refusedAt("into ", folder,
                           std::filesystem::is_symlink(status) ? kALink : std::string("it is ") + kNotThisRuns);
        return false;
    }
    // Made here, with nothing in it: a folder that appeared meanwhile is not taken.
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), error);
    if (!std::filesystem::create_directory(folder, error)) {
        reason = refusedAt("into ", folder,
                           error ? "it cannot be made: " + error.message() : "it appeared while it was being made");
        return false;
    }
    madeByThisRun.insert(key);
    return true;
}

} // namespace qv
