#pragma once

// The card file of port 1 in the user folder: one per release of the title, named after
// the disc's serial, with the cards that earlier builds kept under other names settled.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TitleModules;

struct CardRelease {
    std::string release;         // the title module's folder name for the release
    std::string cardFile;        // the release's card, in the user folder
    std::string earlierCardFile; // where an earlier build kept its saves; empty for none
    std::string savePrefix;      // how the directory names of the release's saves begin
    bool played = false;         // whether this build plays the release
};

// The names of the saves on a raw card image (first blocks of the directory, in order);
// none when it is not a whole formatted card image.
std::vector<std::string> cardFileNames(const std::string& image);
// The same of a card image file; none when the file cannot be read.
std::vector<std::string> namesOnCardFile(const std::filesystem::path& file);
using CardNamesReader = std::function<std::vector<std::string>(const std::filesystem::path&)>;

// The release's own card file name, else "save_<serial>.bin" with only the serial's
// letters, digits, "-" and "_", else "save.bin".
std::string cardFileName(const std::vector<CardRelease>& releases, const std::string& release,
                         const std::string& serial);

// Carries the saves of earlier cards over to the card files of the releases they serve and
// puts aside, in the "backup" folder, an earlier card whose place is taken. One line per
// earlier card handled.
std::vector<std::string> settleEarlierCards(const std::filesystem::path& userFolder,
                                            const std::vector<CardRelease>& releases, const CardNamesReader& readNames);

// Unless "--memcard" named the card (given), settles the earlier cards of the releases in
// the folder (printing "memory card: " lines) and points the card path at the card file for
// the disc with this serial, of the release the claiming title module names.
void chooseCardFile(bool given, const std::filesystem::path& memcardFolder, const TitleModules& titles,
                    const std::vector<CardRelease>& releases, const std::string& serial, std::string& memcardPath);

} // namespace qv
