#pragma once
// The frame's scene depth as the later passes read it: the world's depth as drawn,
// resolved into a single-sample R32 plane with the view's eight rows staged beside it,
// and the motion target drawn from them when a temporal pass needs motion.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/display/display_map.h"
#include "render/display/inset_view.h"
#include "render/pass_prep/view_rows.h"

#include <cstdint>

namespace qv {

struct D3D12SceneDepthStep {
    // Set by the frame's draw: whether it wants the scene depth, and the picture slot its
    // world has a picture of its own in (the slot's scene-depth plane is the target then).
    bool asked = false;
    bool ownPicture = false;
    uint32_t slot = 0;
    bool ranThisFrame = false; // cleared at each frame's start
    // The depth the frame's world is drawn with: the mirror's plane, the carried world's, or
    // the picture targets' own while the world is drawn as a picture of its own.
    D3D12Texture* drawnDepth = nullptr;
    // The map the world is drawn by: video memory's, its picture's, or the carried world's.
    DisplayMap map;

    D3D12Texture target;       // the backend's plane, made at the view's size
    D3D12Texture motionTarget; // R16G16_FLOAT: target pixels, now to before
    InsetView view;            // the unjittered rows, as the previous view
    ViewRows rows{};           // the rows as drawn: the frame's scene-depth view
    uint32_t viewId = 0;       // the picture those rows belong to: its slot plus one, or 0
    uint64_t draws = 0;
    uint64_t refusals = 0; // draws the draw state would not commit
    uint64_t failures = 0; // a picture slot without its plane
    // The plane the depth was last resolved into and the frame it was resolved for.
    D3D12Texture* resolved = nullptr;
    uint64_t resolvedSerial = 0;
};

} // namespace qv
