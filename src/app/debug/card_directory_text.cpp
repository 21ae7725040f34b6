#include "app/debug/card_directory_text.h"

#include "app/debug/debug_words.h"

namespace qv {

namespace {

constexpr std::size_t frameBytes = 128;
constexpr std::size_t blockBytes = 8192;
constexpr uint32_t blocks = 15;
constexpr uint8_t firstBlock = 0x51;

uint8_t byteAt(const std::vector<uint8_t>& image, std::size_t at)
{
    return at < image.size() ? image[at] : 0;
}

uint32_t le(const std::vector<uint8_t>& image, std::size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | byteAt(image, at + std::size_t(i));
    return value;
}

} // namespace

std::string printableCardName(const std::string& name)
{
    std::string shown = name;
    for (char& c : shown)
        if (uint8_t(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

void cardDirectoryText(const std::vector<uint8_t>& image, std::string& out)
{
    if (byteAt(image, 0) != 'M' || byteAt(image, 1) != 'C') {
        appendLine(out, "  not formatted");
        return;
    }
    int files = 0;
    int used = 0;
    for (uint32_t block = 1; block <= blocks; ++block) {
        const std::size_t frame = frameBytes * block;
        const uint8_t state = byteAt(image, frame);
        if ((state >> 4) == 5)
            ++used;
        if (state != firstBlock)
            continue;
        ++files;
        std::string name;
        for (std::size_t i = 10; i < 30 && byteAt(image, frame + i) != 0; ++i)
            name += char(byteAt(image, frame + i));
        const uint32_t link = le(image, frame + 8, 2);
        const std::string next = link == 0xFFFF ? "-" : std::to_string(link + 1);
        uint8_t sum = 0;
        for (std::size_t i = 0; i < frameBytes - 1; ++i)
            sum ^= byteAt(image, frame + i);
        const std::size_t data = blockBytes * block;
        const bool header = byteAt(image, data) == 'S' && byteAt(image, data + 1) == 'C';
        appendLine(out, "  block %2u  %-20s  %6u bytes  next %s%s  %s", block, printableCardName(name).c_str(),
                   le(image, frame + 4, 4), next.c_str(),
                   sum != byteAt(image, frame + frameBytes - 1) ? "  BAD CHECKSUM" : "",
                   header ? "header SC" : "no SC header");
    }
    appendLine(out, "  %d file(s), %d of 15 blocks in use", files, used);
}

} // namespace qv
