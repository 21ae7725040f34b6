#include "world/bake/cache_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace qv {

namespace {

namespace fs = std::filesystem;

// The folder holding the program file; empty when its path cannot be had.
fs::path programFolder()
{
    char buffer[1024];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return {};
    return fs::path(std::string(buffer, size_t(length))).parent_path();
}

bool isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

const char* setVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

fs::path cacheFolder(const char* name, const char* xdgName)
{
    std::error_code error;
    const fs::path program = programFolder();
    if (!program.empty() && isDirectory(program / "cache")) {
        if (fs::equivalent(fs::current_path(error), program, error))
            return fs::path("cache") / name;
        return program / "cache" / name;
    }
    if (isDirectory("build"))
        return fs::path("build") / name;
    if (fs::current_path(error).filename() == "build")
        return fs::path(name);
    if (const char* local = setVariable("LOCALAPPDATA"))
        return fs::path(local) / "QUAV" / name;
    if (const char* xdg = setVariable("XDG_CACHE_HOME"))
        return fs::path(xdg) / "quav" / xdgName;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error || temporary.empty())
        return fs::path(std::string("quav-") + name);
    return temporary / (std::string("quav-") + name);
}

} // namespace qv
