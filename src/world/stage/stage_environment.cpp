#include "world/stage/stage_environment.h"

#include "base/fnv64.h"

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>

namespace qv {

namespace {

using Env = StageEnvironment;

const std::array<Env::Key, 47> kKeys = {{
    {"reference_altitude_m", 0.0f, 100000.0f, 0.0f, [](Env& e) { return &e.referenceAltitude; }},
    {"rayleigh_scale", 0.0f, 20.0f, 1.0f, [](Env& e) { return &e.medium.rayleighScale; }},
    {"rayleigh_height_m", 100.0f, 50000.0f, 8000.0f, [](Env& e) { return &e.medium.rayleighHeight; }},
    {"mie_scale", 0.0f, 200.0f, 1.0f, [](Env& e) { return &e.medium.mieScale; }},
    {"mie_height_m", 50.0f, 20000.0f, 1200.0f, [](Env& e) { return &e.medium.mieHeight; }},
    {"mie_asymmetry", -0.9f, 0.95f, 0.76f, [](Env& e) { return &e.medium.mieAsymmetry; }},
    {"mie_extinction_ratio", 1.0f, 4.0f, 1.11f, [](Env& e) { return &e.medium.mieExtinctionRatio; }},
    {"ozone_scale", 0.0f, 20.0f, 1.0f, [](Env& e) { return &e.medium.ozoneScale; }},
    {"ambient_r", 0.0f, 2.0f, 0.02f, [](Env& e) { return &e.medium.ambient[0]; }},
    {"ambient_g", 0.0f, 2.0f, 0.02f, [](Env& e) { return &e.medium.ambient[1]; }},
    {"ambient_b", 0.0f, 2.0f, 0.02f, [](Env& e) { return &e.medium.ambient[2]; }},
    {"radiance_exposure", 0.001f, 1000.0f, 20.0f, [](Env& e) { return &e.medium.radianceExposure; }},
    {"gamma", 1.0f, 3.0f, 2.2f, [](Env& e) { return &e.medium.gamma; }},
    {"palette_fidelity", 0.0f, 1.0f, 0.5f, [](Env& e) { return &e.paletteFidelity; }},
    {"multiple_scattering", 0.0f, 1.0f, 1.0f, [](Env& e) { return &e.multipleScattering; }},
    {"aerial_perspective", 0.0f, 1.0f, 1.0f, [](Env& e) { return &e.aerialPerspective; }},
    {"haze_distance_scale", 0.0f, 4.0f, 1.0f, [](Env& e) { return &e.hazeDistanceScale; }},
    {"mist_extinction", 0.0f, 0.01f, 0.0002f, [](Env& e) { return &e.mistExtinction; }},
    {"mist_height_m", 1.0f, 10000.0f, 150.0f, [](Env& e) { return &e.mistHeight; }},
    {"mist_albedo", 0.0f, 1.0f, 0.9f, [](Env& e) { return &e.mistAlbedo; }},
    {"mist_asymmetry", 0.0f, 0.95f, 0.75f, [](Env& e) { return &e.mistAsymmetry; }},
    {"water_mist", 0.0f, 1.0f, 0.25f, [](Env& e) { return &e.waterMist; }},
    {"sun_radiance", 0.001f, 100.0f, 1.0f, [](Env& e) { return &e.sunRadiance; }},
    {"surface_gain", 0.0f, 100.0f, 0.0f, [](Env& e) { return &e.surfaceGain; }},
    {"ground_albedo", 0.0f, 1.0f, 0.0f, [](Env& e) { return &e.groundAlbedo; }},
    {"sun_half_angle_tan", 0.0f, 0.2f, 0.0f, [](Env& e) { return &e.sunHalfAngleTan; }},
    {"sun_disc", 0.0f, 1.0f, 0.0f, [](Env& e) { return &e.sunDisc; }},
    {"bloom_scatter", 0.0f, 1.0f, 0.01f, [](Env& e) { return &e.bloomScatter; }},
    {"shaft_scatter", 0.0f, 0.1f, 0.0001f, [](Env& e) { return &e.shaftScatter; }},
    {"sunward_veil", 0.0f, 4.0f, 1.0f, [](Env& e) { return &e.sunwardVeil; }},
    {"exposure", 0.01f, 100.0f, 1.0f, [](Env& e) { return &e.exposure; }},
    {"display_curve", 0.0f, 3.0f, 0.0f, [](Env& e) { return &e.displayCurve; }},
    {"metering", 0.0f, 1.0f, 0.0f, [](Env& e) { return &e.metering; }},
    {"metering_range_ev", 0.0f, 12.0f, 1.0f, [](Env& e) { return &e.meteringRangeEv; }},
    {"metering_world", 0.0f, 1.0f, 0.0f, [](Env& e) { return &e.meteringWorld; }},
    {"metering_low_percent", 0.0f, 100.0f, 0.0f, [](Env& e) { return &e.meteringLowPercent; }},
    {"metering_high_percent", 0.0f, 100.0f, 100.0f, [](Env& e) { return &e.meteringHighPercent; }},
    {"grade_r", 0.0f, 4.0f, 1.0f, [](Env& e) { return &e.grade[0]; }},
    {"grade_g", 0.0f, 4.0f, 1.0f, [](Env& e) { return &e.grade[1]; }},
    {"grade_b", 0.0f, 4.0f, 1.0f, [](Env& e) { return &e.grade[2]; }},
    {"white_balance", -100.0f, 100.0f, 0.0f, [](Env& e) { return &e.whiteBalance; }},
    {"white_balance_tint", -100.0f, 100.0f, 0.0f, [](Env& e) { return &e.whiteBalanceTint; }},
    {"lamp_dial_0", 0.0f, 8.0f, 1.0f, [](Env& e) { return &e.lampDial[0]; }},
    {"lamp_dial_1", 0.0f, 8.0f, 1.0f, [](Env& e) { return &e.lampDial[1]; }},
    {"lamp_dial_2", 0.0f, 8.0f, 1.0f, [](Env& e) { return &e.lampDial[2]; }},
    {"lamp_dial_3", 0.0f, 8.0f, 1.0f, [](Env& e) { return &e.lampDial[3]; }},
    {"luminance_unit_cdm2", 0.0f, 10000000.0f, 0.0f, [](Env& e) { return &e.luminanceUnit; }},
}};

// The keyed value of a record read only; the table's slots serve reading and writing alike.
float valueOf(const Env& env, const Env::Key& key)
{
    return *key.slot(const_cast<Env&>(env));
}

bool inRange(const Env::Key& key, float value)
{
    return std::isfinite(value) && value >= key.low && value <= key.high;
}

} // namespace

std::span<const StageEnvironment::Key> StageEnvironment::keys()
{
    return kKeys;
}

void StageEnvironment::applyKey(const std::string& key, float value, bool& accepted)
{
    for (const Key& entry : kKeys) {
        if (key != entry.name)
            continue;
        if (inRange(entry, value)) {
            *entry.slot(*this) = value;
            accepted = true;
        }
        return;
    }
}

uint64_t StageEnvironment::hashValues(uint64_t running) const
{
    Fnv64 hash{running};
    for (const Key& entry : kKeys)
        hash.f32(valueOf(*this, entry));
    return hash.value;
}

void StageEnvironment::updateDigest()
{
    Fnv64 digest{hashValues(Fnv64::start)};
    if (hasSunElevation())
        digest.f32(sunElevation);
    hash = digest.value;
}

std::ostream& StageEnvironment::writeKeys(std::ostream& out) const
{
    for (const Key& entry : kKeys)
        out << entry.name << ' ' << valueOf(*this, entry) << '\n';
    return out;
}

void StageEnvironment::firstOutOfRange(std::string& note) const
{
    if (!note.empty())
        return;
    for (const Key& entry : kKeys) {
        if (!inRange(entry, valueOf(*this, entry))) {
            note = entry.name;
            return;
        }
    }
}

} // namespace qv
