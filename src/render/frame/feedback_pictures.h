#pragma once

// The pictures a sprite may read back from earlier frames: whether they are tracked, and
// where a 15-bit sprite's texels lie against its screen position.

#include "render/display/frame_ledger.h"
#include "render/frame/console_batch.h"

#include <cstdint>
#include <vector>

namespace qv {

struct DrawCmd;

// A 4-bit sprite whose palette lies where the capture knows it: while pictures are tracked,
// it is given the marked ramp for a palette and reads its palette row from a picture.
bool paletteSprite(const DrawCmd& cmd);

struct FeedbackPictures {
    bool tracked() const { return readsOwn && named > 0; }
    // Where a batch drawn by the command reads an earlier picture: for a paletted sprite,
    // while pictures are tracked, its palette row, which must find one; else its sprite source.
    PictureSource pictureSource(const DrawCmd& cmd, bool heldDraws) const;
    // The picture source of a 15-bit sprite (cut to its drawing area first); zeroed unless
    // pictures are tracked and the draws are not held.
    PictureSource spriteSource(const DrawCmd& cmd, bool heldDraws) const;

    // Puts the rectangle first, dropping the ones it overlaps and those past the title's count.
    void note(const LedgerRect& rect);

    // Matches a batch that reads an earlier picture to one of the held pictures, given the
    // frame's main view. A source inside the view reads the picture of an earlier frame of
    // the view's size elsewhere (the other buffer), at the same place within it; any other
    // source reads the picture that covers it away from the view. The match is recorded in
    // the batch with the picture's rectangle; a source inside the view that finds none is
    // not drawn (the view holds this frame, not the picture it read). Answers whether it
    // matched.
    bool matchBatch(ConsoleBatch& batch, const LedgerRect& view);

    // Counts a pass of a batch that reads an earlier picture by whether it found one (only
    // the plain pass is counted) and answers whether it is drawn: a batch matched to a
    // picture, or whose source must find one, is not drawn without it.
    bool countRead(const ConsoleBatch& batch, bool found, bool plainPass);

    // Of the plain passes of batches that read an earlier picture: those drawn from one,
    // those drawn from the console's memory for want of one, and those of batches matched
    // to a picture, which must read it, left undrawn for want of one.
    uint64_t fromPicture = 0;
    uint64_t fromConsole = 0;
    uint64_t skipped = 0;
    // Batches matched to a held picture, and of those the ones moved into a picture of the
    // main view's size.
    uint64_t matched = 0;
    uint64_t moved = 0;

    bool readsOwn = false;            // the backend reads its own pictures back
    uint32_t named = 0;               // how many pictures the title names that a sprite reads
    std::vector<LedgerRect> pictures; // newest first
};

} // namespace qv
