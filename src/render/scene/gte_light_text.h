#pragma once

// How the GTE coloured a model, in words (and whether the
// model takes that colour).

#include <string>

namespace qv {

struct GteLightTally;
struct GteTint;

// Writes the text and, when the model is lit by the GTE or most of its corners are another
// ramp's, gives the model the tint toward the first such corner's far colour.
void describeGteLighting(const GteLightTally& tally, bool litByGte, GteTint& tint, std::string& out);

} // namespace qv
