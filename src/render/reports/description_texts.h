#pragma once

// Words for pieces of the scene's state: how the GTE coloured a model (and whether the
// model takes that colour), and how the sun law's sprites matched the game's.

#include <string>

namespace qv {

struct GteLightTally;
struct GteTint;
struct SunLawMatch;

// Writes the text and, when the model is lit by the GTE or most of its corners are another
// ramp's, gives the model the tint toward the first such corner's far colour.
void describeGteLighting(const GteLightTally& tally, bool litByGte, GteTint& tint, std::string& out);
// "law N sprites, game N: ..." without a line feed.
std::string describeSunLawMatch(const SunLawMatch& match);

} // namespace qv
