// Cue sheets, beside two small track files their FILE lines may name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/disc.h"
#include "input_file.h"

namespace {

// Four raw sectors of a data track and two of an audio one, written once.
struct TrackFiles {
    TrackFiles()
    {
        const qv::fuzz::InputFolder& folder = qv::fuzz::inputFolder();
        folder.write("disc.bin", std::string(4 * qv::Disc::rawSectorSize, '\x11'));
        folder.write("disc_02.bin", std::string(2 * qv::Disc::rawSectorSize, '\x22'));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const TrackFiles tracks;
    const std::string path = qv::fuzz::inputFolder().write("disc.cue", data, size);
    (void)qv::cueFileNames(path);
    qv::Disc disc;
    std::string reason;
    if (!disc.open(path, reason))
        return 0;
    uint8_t sector[qv::Disc::rawSectorSize];
    (void)disc.readSector(0, sector);
    (void)disc.readSector(disc.sectorCount() - 1, sector);
    for (const qv::Disc::Track& track : disc.tracks())
        (void)disc.trackAt(track.index1Sector);
    return 0;
}
