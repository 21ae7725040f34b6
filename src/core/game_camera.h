#pragma once
// The game's own camera as the title module reads it from the game's memory.

namespace qv {

struct GameCameraAnswer {
    // The game's matrix row by row, each row scaled to length 1.
    float rotation[9] = {};
    bool hasRotation = false;
    float position[3] = {};
    bool hasPosition = false;
    bool fromGame = false;
};

} // namespace qv
