#include "render/file_bytes.h"

#include <cstdio>
#include <utility>

namespace qv {

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    constexpr size_t kPiece = 64 * 1024;
    for (;;) {
        size_t at = out.size();
        out.resize(at + kPiece);
        size_t got = std::fread(out.data() + at, 1, kPiece, file);
        out.resize(at + got);
        if (got == 0)
            break;
    }
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> whole;
    if (!readFileBytes(path, whole))
        return false;
    bytes = std::move(whole);
    return true;
}

} // namespace qv
