#include "render/feedback_pictures.h"

#include "console/draw_cmd.h"

#include <algorithm>

namespace qv {

PictureSource FeedbackPictures::spriteSource(const DrawCmd& cmd, bool heldDraws) const
{
    PictureSource source;
    if (!tracked() || heldDraws || cmd.kind != DrawCmd::rectangle || cmd.depth != 3)
        return source;
    DrawCmd cut;
    const DrawCmd& sprite = cmd.clipSprite(cut) ? cut : cmd;
    int uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    sprite.texelBounds(uMin, vMin, uMax, vMax);
    const DrawVertex& corner = sprite.vertices[0];
    source.known = 1;
    source.x0 = sprite.pageX + uMin;
    source.y0 = sprite.pageY + vMin;
    source.x1 = sprite.pageX + uMax + 1;
    source.y1 = sprite.pageY + vMax + 1;
    source.dx = sprite.pageX + corner.u - corner.x;
    source.dy = sprite.pageY + corner.v - corner.y;
    return source;
}

void FeedbackPictures::note(const LedgerRect& rect)
{
    std::erase_if(pictures, [&rect](const LedgerRect& held) { return held.overlaps(rect); });
    pictures.insert(pictures.begin(), rect);
    if (pictures.size() > named)
        pictures.resize(named);
}

} // namespace qv
