#include "app/run_files.h"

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
            reason = file.string() + " is there already and this run did not make it; it is left as it is";
        else
            reason = "cannot write " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    madeByThisRun.insert(key);
    return out;
}

bool RunFiles::write(const std::filesystem::path& file, std::string_view bytes, std::string& reason)
{
    std::FILE* out = open(file, reason);
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        reason = "cannot write " + file.string() + ": the write broke off";
        return false;
    }
    return true;
}

} // namespace qv
