#pragma once

// What the scene keeps of a frame that comes from a stage folder rather than from the
// title's drawing: the frame's sun and the sun held with it, the folder's recorded sun, the
// models' carried poses, the haze colour, the sky dome on the world camera and on every
// inset, and the camera the sky fit reads the record against.

#include "core/sky_record.h"
#include "render/scene/object_list.h"
#include "world/host/resolved_model.h"
#include "world/stage/sun_light.h"
#include "world/sun/folder_sun.h"

#include <cstdint>
#include <vector>

namespace qv {

// The stage's camera handed to the sky fit.
struct StageCamera {
    bool present = false;
    float position[3] = {};
    float rotation[9] = {};
    uint16_t lensH = 0;
    int32_t lensOfx = 0;
    int32_t lensOfy = 0;
    const char* message = "no camera with a rotation and a position in the folder";
};

// What a stage frame is taken for: a frame of its own, or a pose of the host's world between
// two console frames, which keeps the ground's frame the console frame built last began: that
// frame's picture, drawn from the ground's visible parts, camera and counts, may still be to
// come when the pose is taken.
enum class StageTakeFor : uint8_t { frame, pose };

struct StageTake {
    SunLight sun;
    FolderSun folderSun;
    ObjectList objects;
    // The stage frame's models, built anew each frame; their poses are carried over.
    std::vector<ResolvedModel> models;
    // 255, blue, green, red from the highest byte down; whether the stage gave the colour.
    uint32_t haze = 0xFF000000;
    bool hazeGiven = false;
    std::vector<ColouredVertex> dome;
    std::vector<std::vector<ColouredVertex>> insetDomes;
    StageCamera skyCamera;
    bool skyFitRun = false;

    // What the last take made, for the reports: the frames taken, the last one's number and
    // source, and where its sun was placed (a frame of the title's own drawing puts the frame's
    // sun back, so the take's is kept here).
    uint64_t taken = 0;
    uint64_t lastFrame = 0;
    bool lastFromTitle = false;
    bool sunHeld = false;
    bool sunPlaced = false;
    float sunAt[2] = {};
};

} // namespace qv
