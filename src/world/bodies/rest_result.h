#pragma once

// What resting one body on the drawn ground worked out, and the line of the world report
// that tells it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct RestResult {
    static constexpr int32_t mostContacts = 8;

    bool solved = false;
    // Why no rest could be worked out; null when solved.
    const char* failure = nullptr;
    // Why a worked-out rest was not used; null otherwise.
    const char* refusal = nullptr;
    // The turn off the title's attitude (degrees) and the depth of the deepest contact under
    // the ground (metres) that refused it.
    double refusalTurn = 0.0;
    double refusalDepth = 0.0;
    // The contact whose probe found no ground.
    std::string contactWithoutGround;
    int32_t contactsUsed = 0;
    // Per contact, metres: the ground's height found minus the contact's, before and after.
    std::array<double, mostContacts> gapsPlaced = {};
    std::array<double, mostContacts> gapsRested = {};
    double clearance = 0.0;
    // Degrees between the rested attitude and the title's.
    double turn = 0.0;
    // Metres the rest moved the body up.
    double lift = 0.0;
    bool undersideMeasured = false;
    // Metres, ahead and behind.
    std::array<double, 2> undersidePlaced = {};
    std::array<double, 2> undersideRested = {};
    // 0 without a spring; the lean is degrees off the rest.
    double springHz = 0.0;
    double springLean = 0.0;
    // Degrees: pitch and roll.
    std::array<double, 2> pitchRollRested = {};
    std::array<double, 2> pitchRollDrawn = {};
    bool heightsKnown = false;
    // Metres: chassis and body.
    std::array<double, 2> heightsPlaced = {};
    std::array<double, 2> heightsDrawn = {};
    int32_t contactsNearAnotherSurface = 0;
};

// The report's ground line of one body: its contacts named as the body names them, and
// whether `debug.body_ground` lets rests commit.
std::string describeGroundRest(const RestResult& result, const std::vector<std::string>& contacts, bool restingOn);

} // namespace qv
