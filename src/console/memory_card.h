#pragma once

namespace qv {

// One memory-card port's card image and the file behind it. Empty (no card) until the
// host gives it one.
class MemoryCard {
};

} // namespace qv
