#include "render/image/dump_files.h"

#include "base/format_text.h"
#include "platform/os.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

bool writeWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::string reason;
    return plat::writeFileAtomic(path, bytes, reason);
}

} // namespace

bool writeRgbPpm(const std::filesystem::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels)
{
    const size_t count = size_t(width) * height;
    if (pixels.size() < count * 4)
        return false;
    std::string file = strprintf("P6\n%u %u\n255\n", width, height);
    file.reserve(file.size() + count * 3);
    for (size_t i = 0; i < count; ++i)
        file.append(reinterpret_cast<const char*>(pixels.data() + i * 4), 3);
    return writeWhole(path, file);
}

bool writeGreyPgm(const std::filesystem::path& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& pixels)
{
    const size_t count = size_t(width) * height;
    if (pixels.size() < count)
        return false;
    std::string file = strprintf("P5\n%u %u\n255\n", width, height);
    file.append(reinterpret_cast<const char*>(pixels.data()), count);
    return writeWhole(path, file);
}

bool writeRaw(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    return writeWhole(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace qv
