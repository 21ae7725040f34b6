#pragma once

// A small helper the readers of model packages share.

#include "formats/json_value.h"

#include <span>

namespace qv {

// x, y and z from an array of exactly three numbers, each narrowed to float. False, with out
// left as it was, without a value, for any other value, and when an element is not a number
// (a stored file's text or list there gives no vector, not a zero).
bool readVec3(const json::Value* value, std::span<float, 3> out);

} // namespace qv
