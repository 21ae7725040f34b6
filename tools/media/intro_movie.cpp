#include "intro_movie.h"

#include "intro_pictures.h"

namespace qv {

namespace {

constexpr uint32_t movieWidth = 256;
constexpr uint32_t movieHeight = 192;
constexpr uint32_t movieFrames = 48;
constexpr uint32_t movieScale = 2;
constexpr uint32_t movieRate = 15;

} // namespace

IntroMovie introMovie()
{
    const MovieTables tables = movieTables();
    IntroMovie movie{movieSetupWords(tables), {}, movieWidth, movieHeight, movieScale, movieRate};
    for (uint32_t f = 0; f < movieFrames; ++f)
        movie.frames.push_back(
            {encodeMacroblocks(introPicture(f, movieFrames, movieWidth, movieHeight), tables, movieScale)});
    return movie;
}

} // namespace qv
