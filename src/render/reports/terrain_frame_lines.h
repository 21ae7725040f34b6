#pragma once
// What the last frame drew of the advanced ground: its patches, light and projection, the
// forest's placement funnel, the far shadow cascade and the tree culling.

#include <string>

namespace qv {

class TerrainStage;

// Written only while the stage's ground is drawable.
std::string describeFrame(const TerrainStage& stage);

} // namespace qv
