#include "render/movie/scan_out_plan.h"

#include <algorithm>
#include <iterator>

namespace qv {

const ScanOutPlan& prepareScanOut(ScanOutState& state, const MoviePlan& movie, int32_t offsetX, int32_t offsetY)
{
    ScanOutPlan& plan = state.plan;
    plan.shown = false;
    plan.overlay = nullptr;
    plan.overlayChanged = false;
    plan.newPicture = false;
    plan.layers.clear();
    std::fill(std::begin(plan.pictureRect), std::end(plan.pictureRect), 0);
    if (!movie.picture)
        return plan;
    plan.shown = true;
    if (movie.picture != state.held) {
        plan.newPicture = true;
        state.held = movie.picture;
    }
    const MoviePicture& picture = *movie.picture;
    const uint32_t bytes = picture.depth > 8 ? 2 : 1;
    for (int i = 0; i < 3; ++i)
        plan.planes[i] = {i ? picture.chromaWidth : picture.width, i ? picture.chromaHeight : picture.height, bytes,
                          picture.planes[i], picture.strides[i]};
    const int32_t pictureRect[4] = {offsetX + movie.x, offsetY + movie.y, movie.width, movie.height};
    std::copy(std::begin(pictureRect), std::end(pictureRect), plan.pictureRect);
    plan.displayWidth = movie.displayWidth;
    plan.displayHeight = movie.displayHeight;
    const int32_t display[4] = {offsetX + movie.displayX, offsetY + movie.displayY, movie.displayTargetWidth,
                                movie.displayTargetHeight};
    std::copy(std::begin(display), std::end(display), plan.displayRect);
    std::copy(std::begin(display), std::end(display), plan.displayRectAgain);
    const bool sized = movie.displayWidth != 0 && movie.displayHeight != 0;
    plan.scaleX = sized ? float(movie.displayTargetWidth) / float(movie.displayWidth) : 1.0f;
    plan.scaleY = sized ? float(movie.displayTargetHeight) / float(movie.displayHeight) : 1.0f;

    ScanOutLayer film;
    film.x = float(pictureRect[0]);
    film.y = float(pictureRect[1]);
    film.width = float(pictureRect[2]);
    film.height = float(pictureRect[3]);
    std::copy(std::begin(movie.matrix.rows), std::end(movie.matrix.rows), film.values);
    film.values[12] = movie.matrix.lumaWidth;
    film.values[13] = movie.matrix.lumaHeight;
    plan.layers.push_back(film);

    const KeptPixels* kept = movie.kept;
    if (!kept)
        return plan;
    plan.overlay = kept;
    plan.overlayChanged = kept->imageHash != state.overlayHash;
    state.overlayHash = kept->imageHash;
    for (uint32_t i = 0; i < kept->regionCount && i < 5; ++i) {
        const KeptRegion& r = kept->regions[i];
        if (r.w <= 0 || r.h <= 0)
            continue;
        ScanOutLayer layer;
        layer.kind[0] = layer.kind[1] = 1;
        layer.x = float(offsetX + r.x);
        layer.y = float(offsetY + r.y);
        layer.width = float(r.w);
        layer.height = float(r.h);
        const float w = float(kept->width), h = float(kept->height);
        const float boxW = float(r.x1) - float(r.x0), boxH = float(r.y1) - float(r.y0);
        const float box[8] = {float(r.x0) / w,
                              float(r.y0) / h,
                              float(r.x1) / w,
                              float(r.y1) / h,
                              w,
                              h,
                              boxW > 0 ? float(r.w) / boxW : 1.0f,
                              boxH > 0 ? float(r.h) / boxH : 1.0f};
        std::copy(std::begin(box), std::end(box), layer.values);
        plan.layers.push_back(layer);
    }
    return plan;
}

} // namespace qv
