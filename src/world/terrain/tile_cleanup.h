#pragma once
// The tile set's clean-up: neighbouring cells' border points brought to one height, and
// edges that pass another cell's corner split there, so that the ground shows no cracks.

namespace qv {

struct TileMesh;

// Border points at one position whose heights lie within the weld's units, in more than one
// cell, all take their mean height.
void weldTileBorders(TileMesh& mesh);

// Every triangle edge that passes a border point or an align cut's corner is split there.
void splitTileJunctions(TileMesh& mesh);

// Counts what the clean-up left (or would have mended): steps between neighbouring cells
// within the weld's units, and points still lying inside edges.
void countTileLeftovers(TileMesh& mesh);

} // namespace qv
