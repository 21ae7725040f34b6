#pragma once

// What the object records the title describes give the frame: the scale of an object's
// GTE coordinates, and the windows of its own model's faces that paint takes.

#include <vector>

#include "core/title_object.h"
#include "core/title_world.h"

namespace qv {

// What the object's GTE coordinates are multiplied by to reach world units: 1 when the
// title does not vouch for the read, else 1 / 2^shift for a shift of 1 to 16, else 1.
float objectScale(const TitleObject& object);

// The texture windows paint samples in place of a farther record's primitives: one for each
// of the places of its own model's faces, in order; a count of 0 reads as 1.
std::vector<PaintArea> fartherFaces(const std::vector<TextureSample>& places);

} // namespace qv
