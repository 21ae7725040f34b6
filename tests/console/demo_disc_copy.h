#pragma once
// A copy of the demo disc with one of its files changed in place: the sector whose data
// starts with the file's first bytes is found in the image and handed to an edit, such as
// the course's below.

#include "test_paths.h"
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "temp_folder.h"

namespace qv::test {

// Copies the demo disc into the folder with the data of the sector that starts with head
// changed by edit; gives the copy's cue sheet, empty when no sector starts so.
inline std::string demoDiscWithSector(const TempFolder& folder, const std::string& head,
                                      const std::function<void(uint8_t*)>& edit)
{
    constexpr size_t rawSectorBytes = 2352;
    // A Mode 2 Form 1 sector's data follows its sync, header and subheader.
    constexpr size_t dataOffset = 24;
    const std::filesystem::path cue = QV_DEMO_DISC;
    for (const char* name : {"demo.cue", "demo_02.bin"})
        std::filesystem::copy_file(cue.parent_path() / name, folder.path(name));
    std::ifstream in(cue.parent_path() / "demo.bin", std::ios::binary);
    std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0;
    while ((at = image.find(head, at)) != std::string::npos && at % rawSectorBytes != dataOffset)
        ++at;
    if (at == std::string::npos)
        return {};
    edit(reinterpret_cast<uint8_t*>(image.data() + at));
    folder.write("demo.bin", image);
    return folder.path("demo.cue");
}

// Squeezes the course file's ring of 48 points to an oval: each point's z (after the file's
// magic and count, x then z a point) is made three quarters of itself.
inline void squeezeDemoCourse(uint8_t* course)
{
    constexpr int points = 48;
    for (int p = 0; p < points; ++p) {
        uint8_t* z = course + 8 + 4 * p + 2;
        const int value = int16_t(uint16_t(z[0] | z[1] << 8)) * 3 / 4;
        z[0] = uint8_t(value);
        z[1] = uint8_t(uint32_t(value) >> 8);
    }
}

} // namespace qv::test
