#include "app/debug/client_path.h"

namespace qv {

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

} // namespace

bool checkClientPath(const std::string& path, std::string& reason)
{
    if (path.empty()) {
        reason = "no file was named";
        return false;
    }
    if (isAbsolute(path) || climbs(path)) {
        reason = "refused to write '" + path +
                 "': a client of the debug port names a file by a plain name or a relative path inside the "
                 "program's folder, with no '..'";
        return false;
    }
    return true;
}

} // namespace qv
