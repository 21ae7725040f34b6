#include "platform/file_share.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qv::plat {

bool heldOpenForWriting(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    // A read lease is refused with EAGAIN exactly while someone has the file open for
    // writing; closing the descriptor gives back a lease that was granted.
    const bool held = ::fcntl(descriptor, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
    ::close(descriptor);
    return held;
}

} // namespace qv::plat
