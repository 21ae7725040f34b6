#pragma once

namespace qv {

struct TileMesh;

// Cuts the finished mesh into the ground's chunks of `chunkCells` cells a side: each chunk's
// triangles in the mesh's order, its vertices once each, relative to its own origin.
void cutTileChunks(TileMesh& mesh);

} // namespace qv
