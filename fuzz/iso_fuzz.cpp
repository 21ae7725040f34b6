// ISO 9660 file systems and the boot from them: the input is the disc's 2048-byte user
// data, laid into raw Mode 1 sectors of an image the console opens and boots.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/system.h"
#include "console_once.h"
#include "input_file.h"

namespace {

uint8_t bcd(uint32_t value)
{
    return uint8_t((value / 10) << 4 | value % 10);
}

std::vector<uint8_t> rawImage(const uint8_t* data, std::size_t size)
{
    const std::size_t sectors = (size + qv::Disc::userDataSize - 1) / qv::Disc::userDataSize;
    std::vector<uint8_t> image(sectors * qv::Disc::rawSectorSize, 0);
    for (std::size_t s = 0; s < sectors; ++s) {
        uint8_t* raw = &image[s * qv::Disc::rawSectorSize];
        for (int i = 1; i < 11; ++i)
            raw[i] = 0xFF;
        const uint32_t address = uint32_t(s) + 150;
        raw[12] = bcd(address / (75 * 60));
        raw[13] = bcd(address / 75 % 60);
        raw[14] = bcd(address % 75);
        raw[15] = 1;
        const std::size_t offset = s * qv::Disc::userDataSize;
        const std::size_t count = std::min<std::size_t>(qv::Disc::userDataSize, size - offset);
        std::copy(data + offset, data + offset + count, raw + 16);
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> image = rawImage(data, size);
    const std::string path = qv::fuzz::inputFolder().write("disc.bin", image.data(), image.size());
    qv::System& sys = qv::fuzz::freshConsole();
    std::string reason;
    if (!sys.loadDisc(path, reason))
        return 0;
    for (const qv::Disc::DirEntry& entry : sys.disc.directory())
        (void)sys.disc.findFile(entry.name);
    (void)sys.bootDisc(reason);
    return 0;
}
