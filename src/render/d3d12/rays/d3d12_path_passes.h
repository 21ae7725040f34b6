#pragma once
// The choices of the path tracer's passes after the surfaces pass, as the model pass runs
// them once a frame: whether the denoiser gets its inputs (and why not), the programs and
// their groups, the moving bodies' spheres and the mover passes' blocks, and the state the
// passes keep for the report. The dispatches themselves are the model pass's.

#include "render/d3d12/rays/d3d12_path_report.h"
#include "render/model_pass/model_frame.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qv {

// The mover passes' block in the slot of ModelMotion (b1): mmM0 = step, first pass,
// history valid, frames to hold; then the five moving bodies' spheres.
struct PathMoverBlock {
    Float4 mmM0{};
    Float4 mmM1{};
    Float4 mmM2{};
    Float4 mmT{};
    Float4 mmPrev{};
    Float4 mmCur{};
};
static_assert(sizeof(PathMoverBlock) == 96, "the mover block is six registers");

// The pair of programs the two path passes dispatch and their groups.
struct PathPrograms {
    const char* first = nullptr;
    const char* bounces = nullptr;
    std::array<uint32_t, 2> groups{};
};

// The programs for the flags word: plain ones (emitters or not) when they suffice, else the
// full ones; three pixels of four with kPtSub.
PathPrograms pathPrograms(bool plain, uint32_t flags, uint32_t width, uint32_t height);

// The spheres the mover passes read: the gathered ones for 1 to 5 bodies; with more, one
// sphere that every pixel is near.
std::array<Float4, 5> moverSpheres(std::span<const Float4> gathered, uint32_t bodies);
// debug.pt_mover_shade_passes clamped to 1..5, debug.pt_mover_shade_frames to 1..255.
uint32_t moverPassCount(int32_t setting);
uint32_t moverHoldFrames(int32_t setting);
// The block of mover pass i (0 to passes - 1), and of the hold pass.
PathMoverBlock moverPassBlock(uint32_t pass, const std::array<Float4, 5>& spheres);
PathMoverBlock moverHoldBlock(bool valid, uint32_t holdFrames, const std::array<Float4, 5>& spheres);

// Whether the denoiser gets its inputs this frame, from what the frame has.
struct PathDenoiserAsk {
    bool rayReconstruction = false; // Ray Reconstruction denoises
    bool accumulating = false;
    bool targetsMade = true; // the four denoiser targets
    bool tableRoom = true;   // room in the frame's heap for their view table
    uint32_t tableIndex = 0;
};

class PathTracerPasses {
public:
    // Step 2 of the passes: the denoiser's inputs, the reason when there are none, and the
    // flags word with kPtNrdIn set or cleared and kPtNrdOut cleared; mfSharc3.w the table's
    // index and mfDbg.w the flags.
    bool takeDenoiserInputs(const PathDenoiserAsk& ask, uint32_t& flags, ModelFrame& block);
    // After the two passes succeeded: the history and the path frame.
    void passesDone(bool historyUsable);
    // After the movers ran (true) or failed; a successful hold flips the hold index.
    void moversDone(bool ran, bool held);
    // Whether the hold pass may use the last hold: the last view exists and the last hold
    // was made in the previous path frame.
    bool holdValid(const ModelFrame& block) const;
    // After the denoiser: its result and text; the note to keep once, empty for none.
    std::string denoiserDone(bool denoised, const std::string& text);
    // After the composite: whether it drew, and a Ray Reconstruction frame.
    void compositeDone(bool drew, bool rayReconstruction);

    const PathPassRecord& record() const { return record_; }
    PathPassRecord& record() { return record_; }
    bool historyValid() const { return historyValid_; }
    uint64_t framesSinceHistory() const { return framesSinceHistory_; }
    uint32_t holdIndex() const { return holdIndex_; }
    bool nrdHasRun() const { return nrdHasRun_; }

private:
    PathPassRecord record_;
    uint32_t holdIndex_ = 0;
    uint64_t lastHoldFrame_ = 0;
    bool everHeld_ = false;
    bool historyValid_ = false;
    uint64_t framesSinceHistory_ = 0;
    bool nrdHasRun_ = false;
};

} // namespace qv
