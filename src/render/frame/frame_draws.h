#pragma once

// The held copy of a console frame's draws: the draws the title marked as its own 2D over
// the world, with the uploads their texels came from, and the title's own world as that frame
// drew it, kept so that pictures drawn between console frames can draw them again.

#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/frame/console_batch.h"
#include "render/frame/console_frame_backend.h"
#include "render/frame/kept_two_d.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TitleModule;

struct FrameDraws {
    using UploadOf = std::function<WorldOverlay::Upload(const DrawCmd&)>;

    static constexpr int32_t noOrigin = INT32_MIN;

    // Empties every list, releasing the held uploads' pixels, and forgets the origin.
    void clear();
    // Holds the frame's draws the title marks as its own 2D over the world (the whole list,
    // with the marks deciding which are kept), with the uploads their texels came from;
    // a list the title cannot mark leaves nothing held, with the reason.
    void takeWorldOverlay(TitleModule* title, const std::vector<DrawCmd>& list, uint64_t serial,
                          const std::vector<uint8_t>* hudRecord, int32_t x, int32_t y,
                          const std::vector<VramWrite>& gpuUploads, const UploadOf& uploadOf);
    // The held draws' uploads: each marked draw's texel upload, and a copy of each marked
    // upload draw's write (its index becomes the copy's, or -1 when it names none).
    void indexUploads(const std::vector<VramWrite>& gpuUploads, const UploadOf& uploadOf);
    // Moves the marked draws so that their drawing area starts at (x, y).
    void moveTo(int32_t x, int32_t y);
    // Holds the batches of the frame just built that its poses draw again as they stand: the
    // frame's extras and the batches of every draw the marks do not keep, the title's own world
    // (its 3D among it, which no stage holds). vertexCount is the count of the builder's
    // vertices they index.
    void carryWorld(const std::vector<ConsoleBatch>& built, uint32_t vertexCount);
    // Lets the held draws go as the title's world ends, counting it.
    void endWorld();
    // What the held draws say of the game's 2D for the overlay report.
    KeptTwoD twoD() const;

    std::vector<uint8_t> marks; // 0 not the title's, 1 the console's own HUD, 2 its 2D over the world
    std::vector<DrawCmd> draws;
    std::vector<WorldOverlay::Upload> drawUploads;
    std::vector<uint64_t> drawValues;
    std::vector<uint8_t> drawBytes;
    std::vector<VramWrite> uploads;
    std::vector<uint8_t> kept;
    uint64_t frameSerial = 0;
    int32_t originX = noOrigin;
    int32_t originY = noOrigin;
    bool valid = false;
    std::string reason;
    uint32_t keptCount = 0;
    uint32_t hudCount = 0;
    bool hudState = false;
    uint32_t missingTextures = 0; // this frame
    uint64_t missingInAll = 0;    // over the run
    uint64_t calls = 0;           // frames of the title's state
    uint64_t listsTaken = 0;      // lists the title was asked to mark
    uint64_t redraws = 0;         // pictures posed again
    uint64_t worldsEnded = 0;
    // The title's world as the frame built last drew it, and what of it was carried.
    std::vector<ConsoleBatch> world;
    bool worldHeld = false; // the frame built last held its world for its poses
    uint32_t worldVertices = 0;
    uint32_t carriedDraws = 0; // batches of the title's own draws
    uint32_t carried3D = 0;    // of those, placed in 3D
    uint32_t carriedExtras = 0;
    uint64_t posesFromHeld = 0; // pictures posed from what was held
    uint32_t twoDAgain = 0;     // batches of the kept 2D the last of them drew again
};

} // namespace qv
