#pragma once

namespace qv {

// An 8-bit display level for a linear light value in debug pictures: a quarter of the
// value through a 1/2.2 curve.
int toDisplayByte(float linear);

} // namespace qv
