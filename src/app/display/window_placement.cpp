#include "app/display/window_placement.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int32_t kPictureWidth = 320;
constexpr int32_t kPictureHeight = 240;

// The client size that fits in room, the asked one when it fits.
void fitClient(int32_t& width, int32_t& height, int32_t roomWidth, int32_t roomHeight)
{
    if (width <= roomWidth && height <= roomHeight)
        return;
    const bool wholePicture = width % kPictureWidth == 0 && height % kPictureHeight == 0 &&
                              width / kPictureWidth == height / kPictureHeight;
    if (wholePicture) {
        const int32_t scale = std::max(1, std::min(roomWidth / kPictureWidth, roomHeight / kPictureHeight));
        width = kPictureWidth * scale;
        height = kPictureHeight * scale;
        return;
    }
    // 64-bit products: the sizes come from the settings file.
    if (int64_t(roomWidth) * height <= int64_t(roomHeight) * width) {
        height = int32_t(int64_t(height) * roomWidth / width);
        width = roomWidth;
    } else {
        width = int32_t(int64_t(width) * roomHeight / height);
        height = roomHeight;
    }
    width = std::max(1, width);
    height = std::max(1, height);
}

// The start of a span of length size inside [low, high): kept where it may, the low end
// when the span is longer than the room.
int32_t keepInside(int32_t start, int32_t size, int32_t low, int32_t high)
{
    return std::max(low, std::min(start, high - size));
}

} // namespace

WindowPlacement placeWindow(const PlacementAsk& ask, const plat::Rect& workArea)
{
    WindowPlacement placed;
    placed.clientWidth = std::max(1, ask.clientWidth);
    placed.clientHeight = std::max(1, ask.clientHeight);
    const int32_t frameWidth = ask.frame.width();
    const int32_t frameHeight = ask.frame.height();
    if (!ask.sizeAsked)
        fitClient(placed.clientWidth, placed.clientHeight, std::max(1, workArea.width() - frameWidth),
                  std::max(1, workArea.height() - frameHeight));
    const int32_t outerWidth = placed.clientWidth + frameWidth;
    const int32_t outerHeight = placed.clientHeight + frameHeight;
    int32_t left = ask.now.left;
    int32_t top = ask.now.top;
    if (ask.centre) {
        left = workArea.left + (workArea.width() - outerWidth) / 2;
        top = workArea.top + (workArea.height() - outerHeight) / 2;
    }
    left = keepInside(left, outerWidth, workArea.left, workArea.right);
    top = keepInside(top, outerHeight, workArea.top, workArea.bottom);
    placed.outer = {left, top, left + outerWidth, top + outerHeight};
    return placed;
}

} // namespace qv
