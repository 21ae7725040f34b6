#include "render/image/picture_sample.h"
#include "render/movie/movie_packs.h"
#include "render/pictures/console_texels.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Reads one plane of a decoded picture as fractions of its largest sample value.
class PlaneReader {
public:
    PlaneReader(const MoviePicture& picture, int plane)
        : plane_{static_cast<const uint8_t*>(picture.planes[plane]), size_t(picture.strides[plane]),
                 plane ? picture.chromaWidth : picture.width, plane ? picture.chromaHeight : picture.height,
                 picture.depth > 8 ? 16u : 8u}
    {}

    double at(uint32_t x, uint32_t y) const { return plane_.samplePicture(x, y); }

    // Bilinear between the texel centres, which lie at half-integers; edges clamped.
    double sample(double u, double v) const
    {
        const double x = u * plane_.width - 0.5;
        const double y = v * plane_.height - 0.5;
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double ax = x - fx;
        const double ay = y - fy;
        const uint32_t x0 = clampTo(fx, plane_.width), x1 = clampTo(fx + 1, plane_.width);
        const uint32_t y0 = clampTo(fy, plane_.height), y1 = clampTo(fy + 1, plane_.height);
        const double top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
        const double bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
        return top * (1 - ay) + bottom * ay;
    }

    uint32_t width() const { return plane_.width; }
    uint32_t height() const { return plane_.height; }

private:
    static uint32_t clampTo(double c, uint32_t size) { return uint32_t(std::clamp(c, 0.0, double(size) - 1)); }

    OneChannelPicture plane_;
};

uint32_t channel(const float* row, double y, double cb, double cr)
{
    const double value = std::clamp(row[0] * y + row[1] * cb + row[2] * cr + row[3], 0.0, 1.0);
    return uint32_t(std::lround(value * 255.0));
}

} // namespace

bool MoviePacks::makeMovieTexture(int pack, int frame, const TextureImage& console, std::vector<uint32_t>& pixels,
                                  int& scale)
{
    if (pack < 0 || size_t(pack) >= list.packs.size() || console.width == 0 || console.height == 0)
        return false;
    const std::shared_ptr<const MoviePicture> picture = decoder.picture(pack, frame);
    if (!picture || picture->width == 0 || picture->height == 0) {
        ++windowAskedEarly;
        return false;
    }
    scale = std::clamp(int(std::lround(double(picture->width) / console.width)), 1, 16);
    const uint32_t width = uint32_t(scale) * console.width;
    const uint32_t height = uint32_t(scale) * console.height;
    const YuvMatrix m = movieColourMatrix(list.packs[size_t(pack)], *picture);
    const PlaneReader luma(*picture, 0), cb(*picture, 1), cr(*picture, 2);
    const bool lumaInPlace = width == picture->width && height == picture->height;
    pixels.assign(size_t(width) * height, 0);
    for (uint32_t i = 0; i < height; ++i) {
        for (uint32_t j = 0; j < width; ++j) {
            const uint32_t texel = console.pixels[size_t(i / uint32_t(scale)) * console.width + j / uint32_t(scale)];
            if ((texel >> 24) == 0)
                continue;
            const double u = (j + 0.5) / width;
            const double v = (i + 0.5) / height;
            const double y = lumaInPlace ? luma.at(j, i) : luma.sample(u, v);
            const double b = cb.sample(u, v);
            const double r = cr.sample(u, v);
            pixels[size_t(i) * width + j] = (texel & 0xFF000000u) | channel(m.rows, y, b, r) << 16 |
                                            channel(m.rows + 4, y, b, r) << 8 | channel(m.rows + 8, y, b, r);
        }
    }
    ++windowFramesMade;
    return true;
}

} // namespace qv
