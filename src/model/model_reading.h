#pragma once

// A small helper the readers of model packages share.

#include "formats/json_value.h"

namespace qv {

// x, y and z from an array of exactly three elements, each element's number narrowed to
// float (an element that is not a number gives the number its value keeps, 0).
bool readVec3(const json::Value* value, float& x, float& y, float& z);

} // namespace qv
