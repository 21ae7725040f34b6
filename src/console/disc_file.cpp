#include "console/disc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace qv {

DiscFile::~DiscFile()
{
    if (file)
        std::fclose(file);
}

DiscFile::DiscFile(DiscFile&& other) noexcept : file(std::exchange(other.file, nullptr)) {}

DiscFile& DiscFile::operator=(DiscFile&& other) noexcept
{
    if (this != &other) {
        if (file)
            std::fclose(file);
        file = std::exchange(other.file, nullptr);
    }
    return *this;
}

bool DiscFile::open(const std::filesystem::path& path, std::string& reason)
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    const int descriptor = plat::openRegularFile(path, reason);
    if (descriptor < 0)
        return false;
    file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        reason = "cannot open " + plat::pathText(path);
        return false;
    }
    return true;
}

int64_t DiscFile::size()
{
    if (!file || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return int64_t(ftello(file));
}

bool DiscFile::readAt(int64_t offset, void* buffer, std::size_t count)
{
    if (!file || offset < 0 || fseeko(file, off_t(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, count, file) == count;
}

} // namespace qv
