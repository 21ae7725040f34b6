#pragma once
// The tiles text of the terrain section under modern.terrain = modern: how the tile set was
// built, where its colour comes from, its clean-up and alignments, the title's map and the
// folder's palettes.

#include <string>

namespace qv {

class TileStage;

std::string describeTiles(const TileStage& stage);
// The one line on the title's map.
std::string describeTitleMap(const TileStage& stage);

} // namespace qv
