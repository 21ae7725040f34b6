#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::plat {

struct Rect;

// A picture in memory: 32-bit pixels, rows from the top, no padding. A pixel is
// 0xAARRGGBB, which lies in memory as blue, green, red, alpha.
class Surface {
public:
    Surface() = default;
    Surface(int32_t width, int32_t height);

    // A new size; the pixels are cleared to zero.
    void resize(int32_t width, int32_t height);
    // Back to nothing, its memory given back.
    void release();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    uint32_t* row(int32_t y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* row(int32_t y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }

    void fill(uint32_t colour);
    void fillRect(const Rect& rect, uint32_t colour);
    // Copies another surface with its top left at (x, y), clipped to this one.
    void copy(const Surface& source, int32_t x, int32_t y);
    // Fills this surface with another one resampled to this one's size, smoothly: each
    // pixel averages the source under it with a tent weight, premultiplied channels alike.
    void stretch(const Surface& source);
    // Lays a colour over the pixels with a coverage mask (0 none, 255 whole) whose top
    // left is at (x, y); clipped.
    void blend(const uint8_t* coverage, int32_t maskWidth, int32_t maskHeight, int32_t pitch, int32_t x, int32_t y,
               uint32_t colour);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace qv::plat
