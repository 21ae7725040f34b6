#pragma once

// Resting the world's bodies on the drawn ground, one body a call, with what the rests keep
// between steps: the drawn ground's index, each model's contacts (found once per model, down
// axis and contact names), each body's spring, and the counters and last texts the world
// report prints.

#include "core/title_world.h"
#include "world/bodies/body_geometry.h"
#include "world/bodies/ground_index.h"
#include "world/bodies/ground_rest.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace qv {

// The model a body is drawn with, as its rest needs it.
struct RestModel {
    // The model's identity number.
    uint64_t identity = 0;
    const BodyMesh* mesh = nullptr;
    ModelAxes axes;
    double unitsPerMetre = 1.0;
    // The package's origin, metres in the model's axes.
    Vector3 origin = {};
};

class BodyRest {
public:
    struct Counts {
        uint64_t rested = 0;
        uint64_t measuredOnly = 0;
        uint64_t unsolved = 0;
        uint64_t refused = 0;
        std::string lastFailure;
        std::string lastRefusal;
        double totalUs = 0.0;
        double longestUs = 0.0;
    };

    GroundIndex& ground() { return ground_; }
    const GroundIndex& ground() const { return ground_; }
    const Counts& counts() const { return counts_; }

    // Rests one body on the ground as the index holds it: with commit its placement becomes
    // the rested one; either way `text` gets the body's ground line. The clock is the
    // world's, in seconds.
    void restBody(WorldBody& body, const RestModel& model, double metresPerUnit, double clock, bool commit,
                  double springHz, std::string& text);

    // The key of a model's contact set: its identity, the down axis with its sign, and the
    // contact names, each after a blank.
    static std::string contactKey(uint64_t identity, int32_t downAxis, bool negative,
                                  const std::vector<std::string>& names);
    // The body's own axis that lies most nearly along `down` (x first, a later one only when
    // strictly nearer; y when the x axis is square to it), and whether it points against it.
    static int32_t downAxisOf(const std::array<float, 9>& attitude, const Vector3& down, bool& negative);

private:
    const RestContacts& contactsFor(const WorldBody& body, const RestModel& model, int32_t downAxis, bool negative);

    GroundIndex ground_;
    std::map<std::string, RestContacts> contactSets_;
    std::unordered_map<uint64_t, RestSpring> springs_;
    Counts counts_;
};

} // namespace qv
