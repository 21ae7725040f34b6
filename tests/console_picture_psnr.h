#pragma once
// How far a modern picture is from the console's own: the peak signal-to-noise ratio, over
// red, green and blue, of a picture (width x height) against the console's picture taken up
// by a whole factor in each direction, over every pixel or over every step-th pixel of every
// step-th row; or over every pixel against the nearest colour of the console's pixels within
// one of its own (the nine around the one under it), the picture as the console's up to where
// the exact projection of a 3D corner and the console's whole pixel part.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::test {

inline double psnrAgainstConsole(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height,
                                 const std::vector<uint32_t>& console, uint32_t consoleWidth, uint32_t factor,
                                 uint32_t step = 1)
{
    double squares = 0.0;
    double count = 0.0;
    for (uint32_t y = 0; y < height; y += step)
        for (uint32_t x = 0; x < width; x += step) {
            count += 1.0;
            const uint32_t a = picture[size_t(y) * width + x];
            const uint32_t b = console[size_t(y / factor) * consoleWidth + x / factor];
            for (const int shift : {0, 8, 16}) {
                const double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
                squares += d * d;
            }
        }
    const double mse = squares / (3.0 * std::max(count, 1.0));
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

inline double psnrWithinAConsolePixel(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height,
                                      const std::vector<uint32_t>& console, uint32_t consoleWidth,
                                      uint32_t consoleHeight, uint32_t factor)
{
    double squares = 0.0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t a = picture[size_t(y) * width + x];
            double nearest = 1e30;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cx = int(x / factor) + dx, cy = int(y / factor) + dy;
                    if (cx < 0 || cy < 0 || cx >= int(consoleWidth) || cy >= int(consoleHeight))
                        continue;
                    const uint32_t b = console[size_t(cy) * consoleWidth + size_t(cx)];
                    double d2 = 0.0;
                    for (const int shift : {0, 8, 16}) {
                        const double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
                        d2 += d * d;
                    }
                    nearest = std::min(nearest, d2);
                }
            squares += nearest;
        }
    const double mse = squares / (3.0 * std::max(double(width) * height, 1.0));
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace qv::test
