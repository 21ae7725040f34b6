#include "app/debug/client_path.h"

#include <filesystem>

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

bool isAbsolute(const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':';
    return isSlash(path[0]) || path[0] == '~' || drive;
}

bool climbs(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSlash(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Whether the path, with its links followed, is the folder or lies inside it.
bool within(const fs::path& resolved, const fs::path& folder)
{
    const fs::path relative = resolved.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The first part of the path, walked from the folder down, that is a link leading out of
// the folder or to nothing (a link to nothing is followed by a write to wherever it
// names); empty when there is none. The walk ends at the first part that is not there,
// since nothing below it is there either.
std::string linkOut(const fs::path& folder, const std::string& path)
{
    std::error_code error;
    const fs::path home = fs::canonical(folder, error);
    if (error)
        return {};
    fs::path walked = home;
    std::string typed;
    for (const fs::path& part : fs::path(path)) {
        if (part.empty() || part == ".")
            continue;
        walked /= part;
        typed += (typed.empty() ? "" : "/") + part.string();
        const fs::file_status status = fs::symlink_status(walked, error);
        if (error || !fs::exists(status))
            return {};
        if (!fs::is_symlink(status))
            continue;
        const fs::path end = fs::canonical(walked, error);
        if (error || !within(end, home))
            return typed;
    }
    return {};
}

// The path as the refusal shows it: a NUL byte as "\\0", so that the reply carries none.
std::string refusal(const std::string& path, const std::string& why)
{
    std::string shown;
    for (const char c : path)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return "refused to write '" + shown + "': " + why;
}

} // namespace

bool checkClientPath(const std::string& path, std::string& reason)
{
    if (path.empty()) {
        reason = "no file was named";
        return false;
    }
    if (path.find('\0') != std::string::npos) {
        // The system would take the name only up to the NUL: a name other than the one checked.
        reason = refusal(path, "a file name holds no NUL byte");
        return false;
    }
    if (isAbsolute(path) || climbs(path)) {
        reason = refusal(path, "a client of the debug port names a file by a plain name or a relative path inside the "
                               "program's folder, with no '..'");
        return false;
    }
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    if (error) {
        reason = refusal(path, "the program's folder cannot be told");
        return false;
    }
    if (const std::string link = linkOut(folder, path); !link.empty()) {
        reason = refusal(path, "'" + link + "' is a link that leads out of the program's folder, or to nothing");
        return false;
    }
    return true;
}

} // namespace qv
