#pragma once

// What the object records the title describes give the frame: the scale of an object's
// GTE coordinates.

#include "core/title_object.h"

namespace qv {

// What the object's GTE coordinates are multiplied by to reach world units: 1 when the
// title does not vouch for the read, else 1 / 2^shift for a shift of 1 to 16, else 1.
float objectScale(const TitleObject& object);

} // namespace qv
