#pragma once

// A console batch drawn into a widened picture, whichever the backend: its extent over its
// flat vertices rated by the wide view, and the display maps it is drawn through.

#include <cstdint>
#include <vector>

namespace qv {

struct BatchPass;
struct ConsoleBatch;
struct ConsoleVertex;
struct DisplayMap;
struct WideView;

// True when the map spans a widened picture, so that batches are drawn in pieces.
bool drawsWidened(const DisplayMap& map);

// The maps the pass of the batch is drawn through on the widened map `view`, rated (and
// counted) by `wide` under the frame `frame`. The 3D vertices are placed by their
// projection, so only the flat ones give the extent.
std::vector<DisplayMap> widenedPieces(WideView& wide, const ConsoleBatch& batch, const BatchPass& pass,
                                      const std::vector<ConsoleVertex>& vertices, const DisplayMap& view,
                                      bool notInOwnTarget, uint64_t frame);

} // namespace qv
