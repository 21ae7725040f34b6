#include "intro_pictures.h"

#include <algorithm>

namespace qv {

MoviePicture introPicture(uint32_t frame, uint32_t frames, uint32_t width, uint32_t height)
{
    MoviePicture picture{width, height, std::vector<uint8_t>(std::size_t(width) * height * 3)};
    const uint32_t horizon = height / 2;
    const uint32_t carX = frames > 1 ? frame * (width - width / 4) / (frames - 1) : 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &picture.rgb[3 * (std::size_t(y) * width + x)];
            uint32_t r, g, b;
            if (y < horizon) {
                r = 40 + 200 * y / horizon;
                g = 60 + 80 * y / horizon;
                b = 200 - 120 * y / horizon;
            } else {
                // The road narrows towards the horizon; its stripes scroll with the frame.
                const uint32_t depth = y - horizon;
                const uint32_t half = width / 8 + depth * (width / 2) / (height - horizon);
                const bool road = x + half >= width / 2 && x < width / 2 + half;
                const bool stripe = road && x + 2 >= width / 2 && x < width / 2 + 2 &&
                                    ((depth + frame * 3) / 6) % 2 == 0;
                r = stripe ? 240 : road ? 96 : 40;
                g = stripe ? 240 : road ? 96 : 150;
                b = stripe ? 240 : road ? 104 : 50;
            }
            const bool car = x >= carX && x < carX + width / 4 && y >= height * 5 / 8 && y < height * 3 / 4;
            if (car) {
                r = 220;
                g = 30;
                b = 30;
            }
            pixel[0] = uint8_t(std::min(r, 255u));
            pixel[1] = uint8_t(std::min(g, 255u));
            pixel[2] = uint8_t(std::min(b, 255u));
        }
    }
    return picture;
}

} // namespace qv
