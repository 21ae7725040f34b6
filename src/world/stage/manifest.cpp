#include "world/stage/manifest.h"

#include <cstdio>

namespace qv {

bool appendManifest(const std::string& folder, const std::string& line, std::string* reason)
{
    const std::string path = folder + "/manifest.txt";
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        if (reason)
            *reason = "cannot append to " + path;
        return false;
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
    return true;
}

} // namespace qv
