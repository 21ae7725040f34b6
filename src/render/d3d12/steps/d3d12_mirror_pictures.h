#pragma once
// Where the frame's finished pictures land in video memory's mirror: the rectangle the
// title drew the frame's world into (else the console's display area), read from a picture
// through the map it was drawn by.

#include "render/display/display_map.h"
#include "render/display/frame_ledger.h"

#include <array>

namespace qv {

// The blit block that reads a rectangle of console pixels (right and bottom exclusive) out
// of a picture drawn through the map: the rectangle in units where the picture spans 1024
// by 512.
std::array<float, 4> mirrorBlitRect(const DisplayMap& picture, const LedgerRect& at);

} // namespace qv
