#pragma once

// The two ways a backend's texture cache makes a film's frame shown on a polygon: from the
// decoded frame at a whole scale of the film box, or, while the decoder holds no picture of
// it, from the console's own texels, asked again once decoded.

#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_packs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::test {

struct FilmTextureCase {
    bool decodable;
    bool pending;
    uint32_t scale;
    // The texture's side: an 8-wide film over the 4-texel box, or the box itself.
    uint32_t side;
};

inline constexpr FilmTextureCase kFilmTextureCases[] = {{true, false, 2, 8}, {false, true, 1, 4}};

inline void expectFilmTexture(const FilmTextureCase& c, bool movie, bool pending, uint32_t scale,
                              const MoviePacks& movies)
{
    EXPECT_TRUE(movie) << c.decodable;
    EXPECT_EQ(pending, c.pending) << c.decodable;
    EXPECT_EQ(scale, c.scale) << c.decodable;
    EXPECT_EQ(movies.windowFramesMade, c.decodable ? 1u : 0u);
    EXPECT_EQ(movies.windowAskedEarly, c.decodable ? 0u : 1u);
}

inline void expectFilmTexel(const FilmTextureCase& c, uint32_t texel)
{
    if (c.decodable)
        EXPECT_TRUE(FilmOnATexture::isFilmTexel(texel));
    else
        EXPECT_EQ(texel, FilmOnATexture::kBoxPixel) << std::hex << texel;
}

} // namespace qv::test
