#pragma once
// The title's changes to its own game: halfwords a title module writes into the console's
// RAM for the camera mode or for modifiers, each standing with the console's value so the
// host can put it back when nothing asks for it any more.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Bus;

class GameEdit {
public:
    struct Standing {
        uint32_t address = 0;
        uint16_t restore = 0;
        uint16_t ours = 0;
        bool hasAlternative = false;
        uint16_t alternative = 0;
    };

    // Takes the bus the host hands over; another bus than the last forgets what stands.
    void useBus(Bus* next);
    // The module's write of one halfword: written and left standing when memory holds the
    // console's value, counted as already there when it holds ours, refused otherwise.
    void write(uint32_t address, uint16_t console, uint16_t ours);
    // Restores every standing value the game has not changed itself, and empties the list.
    void putBack();
    std::string report() const;

    std::string ownLine;
    Bus* bus = nullptr;
    std::vector<Standing> standing;
    uint64_t stores = 0;
    uint64_t alreadyThere = 0;
    uint64_t refused = 0;
    uint64_t putBackCount = 0;
    uint64_t foundChanged = 0;
    uint64_t timesLeftStanding = 0;
    std::string inForce;
    bool replayNoted = false;
};

// A modern.camera word: 0 console, 1 advanced, 2 advanced_all; known is false for a word
// this build does not know (its mode is 0).
uint8_t parseCameraMode(const std::string& word, bool& known);

} // namespace qv
