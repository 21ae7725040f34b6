#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace qv::plat {

namespace {

bool validUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        uint32_t value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            value = value << 6 | (d & 0x3F);
        }
        static constexpr uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// A size in the largest binary unit that states it whole ("64 KiB"), else in bytes.
std::string sizeText(uint64_t bytes)
{
    static constexpr const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + units[unit];
}

std::string tooLarge(const std::filesystem::path& path, const FileCap& cap)
{
    return pathText(path) + " is larger than " + std::string(cap.what) + " may be (" + sizeText(cap.bytes) + ")";
}

// Closes a descriptor when it goes.
struct Closing {
    int descriptor;
    ~Closing() { ::close(descriptor); }
};

// Reads the open file into bytes, at most cap.bytes of it; the descriptor is closed.
template <typename Bytes>
bool readDescriptor(int descriptor, const std::filesystem::path& path, const FileCap& cap, Bytes& out,
                    std::string& reason)
{
    const Closing closing{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        reason = "cannot read " + pathText(path) + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (uint64_t(status.st_size) > cap.bytes) {
        reason = tooLarge(path, cap);
        return false;
    }
    Bytes bytes;
    try {
        // The size said is only a first guess: the file may still grow while it is read.
        bytes.resize(std::size_t(status.st_size) + 1);
        std::size_t done = 0;
        for (;;) {
            if (done == bytes.size()) {
                if (done > cap.bytes) {
                    reason = tooLarge(path, cap);
                    return false;
                }
                bytes.resize(std::size_t(std::min<uint64_t>(cap.bytes + 1, uint64_t(done) * 2 + 65536)));
            }
            const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                reason = "cannot read " + pathText(path) + " (" + std::strerror(errno) + ")";
                return false;
            }
            done += std::size_t(got);
        }
        if (done > cap.bytes) {
            reason = tooLarge(path, cap);
            return false;
        }
        bytes.resize(done);
    } catch (const std::bad_alloc&) {
        reason = "there is not memory enough to read " + pathText(path);
        return false;
    }
    out = std::move(bytes);
    return true;
}

template <typename Bytes>
bool readWhole(const std::filesystem::path& path, const FileCap& cap, Bytes& out, std::string& reason)
{
    const int descriptor = openRegularFile(path, reason);
    return descriptor >= 0 && readDescriptor(descriptor, path, cap, out, reason);
}

// Whether the open file lies in the folder: the path the system holds for the descriptor
// (every link resolved when it was opened) is asked, not the name, so a link swapped in
// after a look cannot pass.
bool openedInside(int descriptor, const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor),
                                                                       error);
    if (error)
        return false;
    const std::string base = root.string() == "/" ? "/" : root.string() + "/";
    return opened.string().compare(0, base.size(), base) == 0;
}

template <typename Bytes>
bool readInside(const std::filesystem::path& folder, const std::filesystem::path& path, const FileCap& cap, Bytes& out,
                std::string& reason)
{
    const int descriptor = openRegularFile(path, reason);
    if (descriptor < 0)
        return false;
    if (!openedInside(descriptor, folder)) {
        ::close(descriptor);
        reason = pathText(path) + " leads out of " + pathText(folder) + " through a link, so it is not read";
        return false;
    }
    return readDescriptor(descriptor, path, cap, out, reason);
}

} // namespace

HostFileKind hostFileKind(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    switch (status.type()) {
    case std::filesystem::file_type::regular: return HostFileKind::Regular;
    case std::filesystem::file_type::directory: return HostFileKind::Folder;
    case std::filesystem::file_type::not_found: return HostFileKind::Missing;
    case std::filesystem::file_type::none:
        // The look itself failed (no rights to the folder, say): the open tells why.
        return HostFileKind::Regular;
    default: return HostFileKind::Special;
    }
}

std::string openFailure(const std::filesystem::path& path, HostFileKind kind)
{
    switch (kind) {
    case HostFileKind::Folder: return pathText(path) + " is a folder, not a file";
    case HostFileKind::Special: return pathText(path) + " is not a regular file";
    default: return "cannot open " + pathText(path);
    }
}

std::string pathText(const std::filesystem::path& path)
{
    std::string text = path.string();
    return validUtf8(text) ? text : "(a name that is not valid Unicode)";
}

int openRegularFile(const std::filesystem::path& path, std::string& reason)
{
    // Opened without waiting and tested on the open descriptor, so a pipe put in the
    // file's place between a look and the open still can't block the reads.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = openFailure(path, hostFileKind(path));
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        reason = openFailure(path, S_ISDIR(status.st_mode) ? HostFileKind::Folder : HostFileKind::Special);
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool readWholeFile(const std::filesystem::path& path, const FileCap& cap, std::string& out, std::string& reason)
{
    return readWhole(path, cap, out, reason);
}

bool readWholeFile(const std::filesystem::path& path, const FileCap& cap, std::vector<uint8_t>& out,
                   std::string& reason)
{
    return readWhole(path, cap, out, reason);
}

bool readFileInFolder(const std::filesystem::path& folder, const std::filesystem::path& path, const FileCap& cap,
                      std::string& out, std::string& reason)
{
    return readInside(folder, path, cap, out, reason);
}

bool readFileInFolder(const std::filesystem::path& folder, const std::filesystem::path& path, const FileCap& cap,
                      std::vector<uint8_t>& out, std::string& reason)
{
    return readInside(folder, path, cap, out, reason);
}

bool nothingAt(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
}

} // namespace qv::plat
