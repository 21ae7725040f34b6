#include "render/frame_draws.h"

namespace qv {

void FrameDraws::clear()
{
    marks.clear();
    draws.clear();
    drawUploads.clear();
    drawValues.clear();
    drawBytes.clear();
    kept.clear();
    for (VramWrite& upload : uploads)
        std::vector<uint16_t>().swap(upload.pixels);
    uploads.clear();
    valid = false;
    frameSerial = 0;
    keptCount = 0;
    originX = noOrigin;
    originY = noOrigin;
    reason.clear();
}

} // namespace qv
