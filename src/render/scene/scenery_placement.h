#pragma once

// The stage's own models and lamps in the frame: each scenery item the world host lists
// becomes a model of the frame, and its lamps join the frame's, dimmed by the frame's four
// light levels (one a light channel) and coded for the stage's lamp beam table.

#include "render/scene/placement_pose.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A material of a scenery model, as the light levels read it.
struct ChannelMaterial {
    bool followsChannel = false;
    int32_t channel = 0;
    float weight = 0.0f;
};

struct SceneryItem {
    std::string name;
    ModelPose pose;
    float colourScale = 1.0f;
    uint8_t consoleLook = 0;
    uint8_t kind = 0; // 0 always drawn, 1 and 2 alternates
    std::string partner;
    bool hasAsset = false;
    std::vector<ChannelMaterial> materials;
};

struct LampRecord {
    float colour[3] = {};
    int32_t channel = 0; // 0 to 3; another value is taken as 0
    float weight = 0.0f;
    int32_t tableIndex = -1; // its zone of the stage's lamp beam table; -1 none
    int32_t facing = 1;      // negative: the lamp faces the other way
    float code = 0.0f;
};

struct SceneryModel {
    std::string name;
    uint8_t showKind = 0;
    ModelPose pose;
    float colourScale = 1.0f;
    uint8_t consoleLook = 0;
    int32_t instanceOf = -2;
    uint32_t drawSlot = 0xFFFFFFFF;
    size_t item = 0;
    std::vector<std::array<float, 4>> materialTints; // empty: the materials' own
};

struct LightLevels {
    float lightLevels[4] = {1, 1, 1, 1};
    size_t stageLampTables = 0; // the values of the stage's lamp beam table
};

// Appends the scenery's lamps to lamps and its models, at the draw slot, to models.
void placeScenery(const LightLevels& frame, const std::vector<SceneryItem>& items,
                  const std::vector<LampRecord>& sceneryLamps, uint32_t drawSlot, std::vector<LampRecord>& lamps,
                  std::vector<SceneryModel>& models);

} // namespace qv
