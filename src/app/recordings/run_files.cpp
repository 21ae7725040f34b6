#include "app/recordings/run_files.h"

#include "platform/os.h"

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

std::filesystem::path keyOf(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

std::string alreadyThere(const std::filesystem::path& file)
{
    return file.string() + " is there already and this run did not make it; it is left as it is";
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

} // namespace qv
