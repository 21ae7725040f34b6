#pragma once
// What the module keeps between the host's frames for the world of a game step: the held
// world, the camera's identity, the mirror's lamps to light again.

#include <cstdint>
#include <string>
#include <vector>

#include "core/camera_rig.h"
#include "core/title_world.h"

namespace qv {

// A car whose lamps the mirror may show, noted while the cars are read.
struct MirrorLampCandidate {
    uint64_t id = 0;
    int16_t lampIndex = 0;
    uint16_t headSwitch = 0;
    uint32_t slotDescription = 0;
};

// A car whose mirror lamps were decided on the step, so that a held step lights them again.
struct MirrorLampEntry {
    uint64_t id = 0;
    int16_t lampIndex = 0;
    uint16_t headSwitch = 0;
    std::size_t body = 0;
    std::size_t view = 0;
    bool lit = false;
    uint32_t slotDescription = 0;
};

// The car camera of a step as the car view made it.
struct CarViewAnswer {
    bool fromInside = false;
    double mirrorPitch = 0.0;
    int32_t cameraId = 0;
};

struct WorldStepState {
    bool held = false;
    uint32_t heldStep = 0;
    TitleWorld heldWorld;
    // 1 the car's own view, 2 the chase view, 3 the intro, 100 + n a replay camera,
    // 1000 + s a fly-by shot; 0 none yet.
    int32_t cameraId = 0;
    uint32_t cameraChanges = 0;
    std::vector<MirrorLampEntry> mirrorLamps;
    std::vector<MirrorLampCandidate> mirrorCandidates;
    // The chase view's easing for the world's camera, and for the camera the host reads.
    ChaseEasing worldEasing;
    ChaseEasing readEasing;
};

} // namespace qv
