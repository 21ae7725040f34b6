#pragma once
// Following the title's ground once a frame: what the scene hands the terrain stage of the
// title's view and lighting, the reason when no projection was read, and the stage's frame
// preparation with the sky, fog and sun of the frame.

#include "world/ground/ground_projection.h"

#include <cstdint>

namespace qv {

class SceneResolve;
class TerrainStage;
struct GroundFrameSky;
struct FogBand;
struct RendererOptions;
struct StageFrame;

// What the scene keeps of the ground follow for the renderer reports: its copy of the
// projection the frame stated, why none was read, and the level the ground was matched to.
struct GroundFollowState {
    GroundProjection projection;
    const char* noProjection = nullptr; // null while a projection was read
    float levelMean = 0;
    uint32_t levelCount = 0;
};

// Once a frame, before the draws are resolved: the frame's first positioned camera and the
// frame's time into the terrain stage, in the advanced and modern modes while the world
// holds a ground.
void takeGroundFrame(SceneResolve& scene, uint64_t frameNumber);

// Once a frame: the title's map and the offsets it draws its ground again at, from the
// frame's record (none for a game frame or a folder's) into the terrain stage for the
// ground's followers, in the advanced and modern modes while the world holds a ground. The
// stage's map is replaced only when the title's differs; without one its handed flag clears.
void takeTitleMap(TerrainStage& stage, const StageFrame* record, const RendererOptions* options);

// The sky, fog and sun of the frame as the ground's frame preparation takes them: the
// atmosphere's while it is live, the scene's held sun as the fallback, the band's constants.
GroundFrameSky groundFrameSky(const SceneResolve& scene, const FogBand& band, float internalScale);

// Once a frame, after the frame's draws are resolved: the projection and level the frame
// stated are kept for the reports, the ground's frame is prepared, and the ground's sea
// level becomes the atmosphere's surface.
void followGround(SceneResolve& scene, float internalScale);

} // namespace qv
