#include "render/image/picture_sample.h"
#include "render/movie/movie_packs.h"
#include "render/pictures/console_texels.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

OneChannelPicture planeOf(const MoviePicture& picture, int plane, uint32_t width, uint32_t height)
{
    return {static_cast<const uint8_t*>(picture.planes[plane]), size_t(picture.strides[plane]), width, height,
            picture.depth > 8 ? 16u : 8u};
}

uint32_t channel(const float* row, double y, double cb, double cr)
{
    const double value = std::clamp(row[0] * y + row[1] * cb + row[2] * cr + row[3], 0.0, 1.0);
    return uint32_t(std::lround(value * 255.0));
}

} // namespace

double samplePicturePlane(const MoviePicture& picture, int plane, uint32_t width, uint32_t height, double u, double v)
{
    const OneChannelPicture samples = planeOf(picture, plane, width, height);
    const double x = width * u - 0.5;
    const double y = height * v - 0.5;
    const auto x0 = int32_t(std::floor(x)), y0 = int32_t(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double top = samples.samplePicture(x0 + 1, y0) * fx + samples.samplePicture(x0, y0) * (1 - fx);
    const double bottom = samples.samplePicture(x0 + 1, y0 + 1) * fx + samples.samplePicture(x0, y0 + 1) * (1 - fx);
    return top * (1 - fy) + bottom * fy;
}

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
    const uint32_t cw = picture->chromaWidth, ch = picture->chromaHeight;
    const OneChannelPicture luma = planeOf(*picture, 0, picture->width, picture->height);
    const bool lumaInPlace = width == picture->width && height == picture->height;
    pixels.assign(size_t(width) * height, 0);
    for (uint32_t i = 0; i < height; ++i) {
        for (uint32_t j = 0; j < width; ++j) {
            const uint32_t texel = console.pixels[size_t(i / uint32_t(scale)) * console.width + j / uint32_t(scale)];
            if ((texel >> 24) == 0)
                continue;
            const double u = (j + 0.5) / width;
            const double v = (i + 0.5) / height;
            const double y = lumaInPlace ? luma.samplePicture(j, i)
                                         : samplePicturePlane(*picture, 0, picture->width, picture->height, u, v);
            const double b = samplePicturePlane(*picture, 1, cw, ch, u, v);
            const double r = samplePicturePlane(*picture, 2, cw, ch, u, v);
            pixels[size_t(i) * width + j] = (texel & 0xFF000000u) | channel(m.rows, y, b, r) << 16 |
                                            channel(m.rows + 4, y, b, r) << 8 | channel(m.rows + 8, y, b, r);
        }
    }
    ++windowFramesMade;
    return true;
}

} // namespace qv
