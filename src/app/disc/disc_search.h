#pragma once
// The search for the title's disc image: beside the program and in the folders under it,
// every file that could hold a disc is probed, claimed by a title module and tested
// against the lift; the result is the image to boot or the reasons nothing can be booted.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/disc/disc_checks.h"

namespace qv {

class TitleModules;

struct DiscRefusal {
    int32_t kind = 0;    // lower kinds are told first
    std::string path;    // relative to the searched folder
    std::string message; // the player's sentence
    std::string detail;
};

struct DiscFound {
    std::filesystem::path path; // the file with the disc's data track
    std::string bootFile;
    std::string serial;
    std::string release;
    std::string releaseText;
    uint64_t order = 0; // index of the first matching DiscOrder entry, or the entry count
};

// The discs most wanted first, as (serial, release).
struct DiscOrder {
    std::vector<std::pair<std::string, std::string>> entries;
};

struct DiscSearch {
    std::filesystem::path image;
    std::string bootFile;
    std::string message;
    std::string details;
    std::string folder;
    std::vector<DiscRefusal> refused;
    std::vector<DiscFound> found;

    // The text of a search that took no disc.
    std::string describe() const;
    // One line per accepted image.
    std::string listFound() const;
};

// One FILE entry of a cue sheet.
struct CueFile {
    std::filesystem::path path;
    std::string name;  // as written in the sheet
    bool data = false; // a TRACK that is not AUDIO follows it
};

DiscSearch findDiscImage(const TitleModules& titles, bool acceptUnclaimed, const DiscAcceptance& accepts,
                         const DiscOrder& order);
// The current folder, then three levels of folders under it, breadth first.
std::vector<std::filesystem::path> discSearchFolders();
std::vector<CueFile> cueSheetFiles(const std::filesystem::path& cueSheet);
// The complaint about a file's format by its extension, empty when there is none; kind
// is set to 8 for another disc format, 10 for an archive.
std::string formatComplaint(const std::filesystem::path& path, int32_t& kind);
// Each non-empty line of the text after a line break and six spaces.
std::string indentLines(const std::string& text);

} // namespace qv
