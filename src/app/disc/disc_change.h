#pragma once
// Plays the player at the drive when the game asks for another disc: finds that disc's
// image beside the program, opens the lid, puts it in, waits for the game to see the
// open lid, closes it and waits for the game to take the disc.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/disc/disc_search.h"

namespace qv {

class System;
class TitleModule;
class TitleModules;

class DiscChange {
public:
    enum Phase : uint8_t { noChange = 0, lidOpen = 1, lidClosed = 2 };

    // Once a frame; true while a change is under way.
    bool step(System& system, TitleModule* module, const TitleModules& titles, const DiscAcceptance& accepts);
    bool startChange(System& system, TitleModule* module, const std::string& askedSerial, const TitleModules& titles,
                     const DiscAcceptance& accepts);
    // The change's part of the "disc" command's text.
    std::string report(const System& system) const;

    uint64_t changesMade = 0;
    std::string lastMessage;
    uint8_t phase = noChange;
    bool searched = false;
    std::vector<DiscFound> found;
    std::filesystem::path previousImage;
    std::filesystem::path newImage;
    std::string askedText;
    std::string askedNotHere;
    uint64_t requestFrame = 0;
    std::chrono::steady_clock::time_point requestTime;

private:
    static std::string releaseOf(TitleModule* module, const std::filesystem::path& image);
    bool giveUpWhenLate(System& system);
};

} // namespace qv
