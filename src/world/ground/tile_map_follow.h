#pragma once
// The modern ground's follower of the title's own map: the tile chunks that hold cells whose
// kind the title changed are made again with the title's kinds, from the tile set as built.

#include <cstdint>
#include <vector>

namespace qv {

class TileStage;

// Makes the tile set follow the title's map (null: none handed this frame). True when the
// tile set was changed: remade, or put back as built.
[[nodiscard]] bool compareTitleMap(TileStage& tiles, const std::vector<uint16_t>* titleMap);

} // namespace qv
