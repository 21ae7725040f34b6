#include "console/disc_file.h"

#include <sys/types.h>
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

bool DiscFile::open(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    file = std::fopen(path.c_str(), "rb");
    return file != nullptr;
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

std::string pathText(const std::filesystem::path& path)
{
    std::string text = path.string();
    return validUtf8(text) ? text : "(a name that is not valid Unicode)";
}

} // namespace qv
