#pragma once
#include "world/stage/atmo_params.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace qv {

// A stage's art and atmosphere seed, as its environment.txt gives it: the medium, the
// mist, the sun, exposure and metering, the colour grade and the lamp dials. Every value
// has a key with a range; the record's hash tells one environment from another.
struct StageEnvironment {
    struct Key {
        const char* name;
        float low; // both ends accepted
        float high;
        float fallback;
        float* (*slot)(StageEnvironment&);
    };
    // The 47 keys in their fixed order (the order of the file and of the hash).
    static std::span<const Key> keys();

    // Values read from a folder's file (a folder without one keeps the defaults and false).
    bool present = false;
    AtmoParams medium;
    float referenceAltitude = 0.0f;
    float paletteFidelity = 0.5f;
    float multipleScattering = 1.0f;
    float aerialPerspective = 1.0f;
    float hazeDistanceScale = 1.0f;
    float mistExtinction = 0.0002f;
    float mistHeight = 150.0f;
    float mistAlbedo = 0.9f;
    float mistAsymmetry = 0.75f;
    float waterMist = 0.25f;
    float sunRadiance = 1.0f;
    float surfaceGain = 0.0f;
    float groundAlbedo = 0.0f;
    float sunHalfAngleTan = 0.0f;
    float sunDisc = 0.0f;
    float bloomScatter = 0.01f;
    float shaftScatter = 0.0001f;
    float sunwardVeil = 1.0f;
    float exposure = 1.0f;
    float displayCurve = 0.0f;
    float metering = 0.0f;
    float meteringRangeEv = 1.0f;
    float meteringWorld = 0.0f;
    float meteringLowPercent = 0.0f;
    float meteringHighPercent = 100.0f;
    float grade[3] = {1.0f, 1.0f, 1.0f};
    float whiteBalance = 0.0f;
    float whiteBalanceTint = 0.0f;
    float lampDial[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Candela per square metre that one unit of the stage's light stands for; 0: none named.
    float luminanceUnit = 0.0f;
    // Degrees, -90 to 90; -999 or less: not given.
    float sunElevation = -1000.0f;
    uint64_t hash = 0;

    static constexpr float elevationUnstated = -999.0f;
    bool hasSunElevation() const { return sunElevation > elevationUnstated; }

    // Stores the value when the key is one of the table's (exact, case-sensitive) and the
    // value is finite and within its range, and sets accepted; otherwise changes nothing.
    void applyKey(const std::string& key, float value, bool& accepted);
    // The running hash with the 47 keyed values folded in, in table order.
    uint64_t hashValues(uint64_t running) const;
    // hash = the keyed values, then the sun elevation when it is given.
    void updateDigest();
    // "key value" lines for the 47 keys, in table order, in the stream's own format.
    std::ostream& writeKeys(std::ostream& out) const;
    // When note is empty, names the first key whose value is not finite or out of range.
    void firstOutOfRange(std::string& note) const;
};

} // namespace qv
