#pragma once
// The advanced sun's post chain on this backend: the layer plane the frame's draws mark
// the sun and its bright parts in, the six-level bloom chain and the shaft buffer drawn
// from it once a frame, and what the scan-out's composite reads of them.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/sky/bloom_levels.h"
#include "render/sun/sun_show.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct RendererOptions;

struct D3D12LayerPlanes {
    D3D12Texture layer;                           // R8_UNORM, 1024 x 512 at the internal scale
    D3D12Texture multisampled;                    // the same with the frame's samples, only above one
    std::array<D3D12Texture, kBloomLevels> bloom; // R11G11B10_FLOAT, level 0 the largest
    D3D12Texture shafts;                          // R11G11B10_FLOAT, level 0's size
    // The composite at the shown picture's own size, in the window's format, for a window
    // that reads the picture through its nearest texel.
    D3D12Texture atPictureSize;
    // What they were made for: they are kept while all four stay the same.
    uint32_t baseWidth = 0, baseHeight = 0, scale = 0, samples = 0;
    std::string note; // why they could not be made last; empty once made
    // The shaft buffer and the bloom's level 0 cleared black and not drawn since: a frame
    // that draws neither need not clear them again.
    bool shaftsBlack = false;
    bool bloomBlack = false;

    // Every plane to the device's deferred release; the note stays.
    void drop();
};

struct D3D12SunPost {
    D3D12LayerPlanes planes;
    SunShowStages stages; // the frame's, decided before it is drawn
    // The frame's collection: the console's draws write the plane during the frame; it was
    // collected this frame and the frame before; when it was not, why; and the clears of the
    // whole plane (a frame after a collected one clears the display area only).
    bool collecting = false;
    bool collected = false;
    bool collectedLast = false;
    std::string collection;
    std::string clearing; // how the plane was cleared for the frame that collected it last
    uint64_t wholeClears = 0;
    GhostNormCache ghosts;
    // This frame's Post block and the picture and layer the chain read, for the composite.
    PostConstants block;
    D3D12Texture* source = nullptr;
    D3D12Texture* layer = nullptr;
    uint32_t sourceWidth = 0, sourceHeight = 0;
    uint64_t atPictureSizeFrames = 0; // frames composited at the shown picture's own size
    uint64_t composited = 0;          // frames the chain ran
    uint64_t skipped = 0;             // frames with nothing to add
    uint64_t shaftFrames = 0;         // frames that drew shafts
    uint64_t blackClears = 0;         // clears of the shafts or the bloom, each once it is not drawn

    // The main report's lines: the stages and what ran, then the layer plane beside the
    // scene's batches (their count and the last one's submission index).
    std::string reportLines(const RendererOptions& options, uint32_t sceneBatches, uint32_t sceneLastKey) const;
};

} // namespace qv
