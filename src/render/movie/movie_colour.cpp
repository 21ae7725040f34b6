#include "render/movie/movie_pack.h"
#include "render/movie/movie_picture.h"

namespace qv {

YuvMatrix movieColourMatrix(const MoviePack& pack, const MoviePicture& picture)
{
    const std::string& m = pack.colourMatrix;
    const bool bt601 = m == "bt601" || m == "bt470bg" || m == "smpte170m";
    const double kr = bt601 ? 0.299 : 0.2126;
    const double kb = bt601 ? 0.114 : 0.0722;
    const double kg = 1.0 - kr - kb;
    const bool wide = picture.depth > 8;
    const double n = wide ? 65535.0 : 255.0;
    const double f = wide ? 4.0 : 1.0;
    const bool full = pack.range == "full" || pack.range == "pc";
    const double l = full ? (wide ? 1023.0 : 255.0) : 219.0 * f;
    const double c = full ? (wide ? 1023.0 : 255.0) : 224.0 * f;
    const double o = full ? 0.0 : 16.0 * f;
    const double u = n / l;
    const double g = n / c;
    const double c0 = -128.0 * f / c;
    const double d0 = -o / l;
    const double a = -2.0 * kb * (1.0 - kb) / kg;
    const double b = -2.0 * kr * (1.0 - kr) / kg;
    const double rows[12] = {u,
                             0.0,
                             2.0 * (1.0 - kr) * g,
                             2.0 * (1.0 - kr) * c0 + d0,
                             u,
                             a * g,
                             b * g,
                             (a + b) * c0 + d0,
                             u,
                             2.0 * (1.0 - kb) * g,
                             0.0,
                             2.0 * (1.0 - kb) * c0 + d0};
    YuvMatrix matrix;
    for (int i = 0; i < 12; ++i)
        matrix.rows[i] = float(rows[i]);
    matrix.lumaWidth = float(picture.width);
    matrix.lumaHeight = float(picture.height);
    return matrix;
}

} // namespace qv
