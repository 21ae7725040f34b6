#pragma once
#include "world/stage/sun_profile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct StageFrame;

// Bits of the sun record's rule groups read from a stage file: the six drawing groups
// (window, disc, glow, chain, grey, sky) and the glare's two (glare, roll).
enum SunRuleBit : uint32_t {
    sunRuleWindow = 1,
    sunRuleDisc = 2,
    sunRuleGlow = 4,
    sunRuleChain = 8,
    sunRuleGrey = 16,
    sunRuleSky = 32,
    sunRuleGlare = 64,
    sunRuleRoll = 128,
};
constexpr uint32_t kSunDrawingRules = 63;
constexpr uint32_t kSunGlareRules = 192;

// The sky record's lines ("sky_..."); any other directive is left alone.
void readSkyLine(std::string_view directive, std::string_view arguments, StageFrame& frame);

// A fitted profile's line: prefix + "_" + a suffix. False (nothing done) for a directive
// without the prefix; true otherwise, with seen set when something was stored.
bool readSpriteProfileLine(std::string_view prefix, std::string_view directive, std::string_view arguments,
                           SunProfile& profile, bool& seen);

// The sun record's lines ("sun_record_...") and the profiles of the sprites it draws
// ("sun_spriteN_..."); the rule bits of the groups read are added to ruleBits. False for
// any other directive.
bool readSunRecordLine(std::string_view directive, std::string_view arguments, StageFrame& frame, uint32_t& ruleBits);

} // namespace qv
