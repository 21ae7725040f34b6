#pragma once
// The pad's part in the demo title's runs: through its title screen, and one lap round the
// course on full lock.

#include "gen/guest_runs.h"

namespace qv::test {

constexpr uint16_t demoStartButton = 1 << 3;
constexpr uint16_t demoLapButtons = (1 << 14) | (1 << 7); // cross and left

// From its executable, with no disc: the demo finds no course, says so and waits for vertical
// blanks, whatever the pad holds; the script is the one that once took it to its race.
inline PadScript demoExeScript()
{
    return {{0, demoStartButton}, {60, demoLapButtons}};
}

// Booted from its disc: the intro played whole with its title tune, a pause on the title
// screen, Start, and the lap.
inline PadScript demoDiscScript()
{
    return {{0, 0}, {280, demoStartButton}, {290, demoLapButtons}};
}

// Booted from its disc: Start held skips the intro and chooses the race once the title has
// faded in; the race takes the rest of the run.
inline PadScript demoRaceScript()
{
    return {{0, demoStartButton}, {150, demoLapButtons}};
}

} // namespace qv::test
