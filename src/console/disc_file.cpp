#include "console/disc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace qv {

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

} // namespace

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
    // Opened without waiting and tested on the open descriptor, so a pipe put in the
    // file's place between a look and the open still can't block the reads.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = openFailure(path, hostFileKind(path));
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        reason = openFailure(path, S_ISDIR(status.st_mode) ? HostFileKind::Folder : HostFileKind::Special);
        return false;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        reason = "cannot open " + pathText(path);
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

} // namespace qv
