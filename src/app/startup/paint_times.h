#pragma once
// The times the paint and livery choices keep what they know of a drawn instance and of
// finished paints.

namespace qv {

// An instance drawn again within this many seconds keeps what was found for it.
constexpr double paintRecentSeconds = 2.0;
// A finished paint or livery read unused for this many seconds may be dropped.
constexpr double paintKeptSeconds = 30.0;

} // namespace qv
