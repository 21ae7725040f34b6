#pragma once
// The screen rectangle a console batch covers, as the frame's ledger keeps rectangles.

#include "render/display/frame_ledger.h"

namespace qv {

struct ConsoleBatch;

// The area of a transfer or fill (its own left, top, width and height), else the batch's
// clip rectangle.
LedgerRect batchRect(const ConsoleBatch& batch);

} // namespace qv
