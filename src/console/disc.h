#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/disc_file.h"

namespace qv {

// The disc image in the drive: track files laid end to end as one run of raw 2352-byte
// sectors numbered from 0, its tracks, its region and the root directory of its ISO 9660
// file system. Empty until an image is opened.
class Disc {
public:
    static constexpr uint32_t rawSectorSize = 2352;
    static constexpr uint32_t userDataSize = 2048;
    // 100 minutes of 75 sectors a second: no disc is longer.
    static constexpr uint32_t largestDiscSectors = 450000;
    // The most a caller reads of one file: a SYSTEM.CNF is a few lines, and a program or an
    // overlay fits in the console's 2 MiB of RAM after its 2 KiB header.
    static constexpr std::size_t systemCnfLimit = 64 * 1024;
    static constexpr std::size_t programLimit = 0x200000 + 0x800;

    // One run of sectors; file index -1 is a silent gap whose sectors read as zeros.
    struct Extent {
        uint32_t firstSector = 0;
        uint32_t count = 0;
        int32_t fileIndex = -1;
        int64_t byteOffset = 0;
    };
    struct Track {
        uint8_t number = 0;
        uint8_t audio = 0;
        // The track's first sector, its pregap and INDEX 00 part included.
        uint32_t firstSector = 0;
        // Where INDEX 01 lies: the track's start as the table of contents gives it.
        uint32_t index1Sector = 0;
        uint32_t endSector = 0;
    };
    struct DirEntry {
        std::string name; // as recorded, version suffix included
        uint32_t firstSector = 0;
        uint32_t size = 0;
        bool directory = false;
    };
    // Region codes of the licence text.
    enum Region : int32_t { regionNone = 0, regionAmerica = 1, regionJapan = 2, regionEurope = 3 };

    Disc() = default;
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;

    // A cue sheet, an image that a cue sheet of its folder names, or a raw image.
    [[nodiscard]] bool open(const std::filesystem::path& path, std::string& reason);
    [[nodiscard]] bool openRaw(const std::filesystem::path& path, std::string& reason);
    void close();

    bool readSector(uint32_t sector, uint8_t* buffer);   // 2352 bytes
    bool readUserData(uint32_t sector, uint8_t* buffer); // 2048 bytes
    const Track* trackAt(uint32_t sector) const;

    const std::vector<Track>& tracks() const { return trackList; }
    uint32_t sectorCount() const { return sectors; }
    int32_t region() const { return regionCode; }
    bool present() const { return !files.empty(); }

    // Reads the volume descriptor at sector 16 and lists the root directory.
    [[nodiscard]] bool checkIso(std::string& reason);
    const std::vector<DirEntry>& directory() const { return listing; }
    // Looks a path up in the root directory (case, "cdrom:", leading slashes and the
    // version suffix ignored).
    const DirEntry* findFile(std::string_view path) const;
    // The whole file, when it is no larger than limit; reason, when given, says why not.
    bool readFile(std::string_view path, std::vector<uint8_t>& out, std::size_t limit = programLimit,
                  std::string* reason = nullptr);
    // count bytes of the user-data stream that starts at the sector, from the offset on.
    bool readBytes(uint32_t sector, uint32_t offset, uint32_t count, uint8_t* destination);

private:
    friend bool parseCue(Disc& disc, const std::filesystem::path& cuePath, std::string& reason);

    void findRegion();

    std::vector<DiscFile> files;
    std::vector<Extent> extents;
    std::vector<Track> trackList;
    uint32_t sectors = 0;
    int32_t regionCode = regionNone;
    std::vector<DirEntry> listing;
};

// Reads a cue sheet and its BINARY track files into the disc.
[[nodiscard]] bool parseCue(Disc& disc, const std::filesystem::path& cuePath, std::string& reason);
// The file name of a FILE line's rest: the text between the first two double quotes, or
// the first word.
std::string cueFileName(std::string_view text);
// The lower-cased file names of a cue sheet's FILE lines; empty when it can't be read.
std::vector<std::string> cueFileNames(const std::filesystem::path& cuePath);
// An ISO 9660 name as the lookups compare it.
std::string normalizeIsoName(std::string_view name);

} // namespace qv
