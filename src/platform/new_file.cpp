#include "platform/new_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qv::plat {

std::FILE* createNewFile(const std::filesystem::path& file, std::string& reason)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = "the file \"" + file.string() + "\" could not be made (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        reason = "the file \"" + file.string() + "\" could not be written (" + std::strerror(errno) + ")";
        ::close(fd);
    }
    return stream;
}

} // namespace qv::plat
