#include "render/frame/wide_view.h"

#include "base/format_text.h"
#include "render/display/display_map.h"

#include <algorithm>
#include <cmath>

namespace qv {

int WideView::classify(bool hasExtent, float left, float right, float top, float bottom, uint64_t texture,
                       const DisplayMap& map, bool fillLike, bool notInOwnTarget, bool readsPicture, float& outLeft,
                       float& outRight)
{
    const float L = map.spanLeft, R = map.spanRight;
    outLeft = L;
    outRight = R;
    placedRows = RowPlacement{};
    if (!hasExtent || !(R > L))
        return 0;
    const float dx = std::floor(left - L), dy = std::floor(top - map.originY);
    const float w = std::ceil(right - left), h = std::ceil(bottom - top);
    const float raised = h < 0.0f ? h + 1.0f : h;
    int rating = -1;
    for (const Rule& rule : rules) {
        const bool textureFits = rule.texture == 0 || rule.texture == texture;
        const bool widthFits = rule.width < 0 || std::fabs(float(rule.width) - w) <= 1.0f;
        const bool heightFits = rule.height < 0 || std::fabs(float(rule.height) - h) <= 1.0f;
        const float cx = dx + w / 2.0f, cy = dy + raised / 2.0f;
        const bool placeFits = rule.x0 < 0 || (cx >= float(rule.x0) && cx < float(rule.x1) && cy >= float(rule.y0) &&
                                               cy < float(rule.y1));
        if (textureFits && widthFits && heightFits && placeFits) {
            rating = std::min<int>(rule.rating, 4);
            ++anchored;
            if (rating == 4) {
                outLeft = left;
                outRight = right;
            }
            // The region's rows, else the picture's (the display's own rows).
            const bool region = rule.x0 >= 0;
            placedRows = {rule.rows, top, bottom, map.originY + (region ? float(rule.y0) : 0.0f),
                          map.originY + (region ? float(rule.y1) : map.height)};
            break;
        }
    }
    if (rating < 0) {
        const bool startsInside = left > L + 0.5f;
        const bool endsInside = right < R - 1.5f;
        const bool overhangs = left < L - 0.5f || right > R + 0.5f;
        const bool fullHeight = top <= map.originY + 0.5f && bottom >= map.originY + map.height - 1.5f;
        const bool nearly = (startsInside || endsInside || overhangs) && std::fabs(w - (R - L)) <= 1.0f &&
                            std::fabs(left - L) <= 8.0f && std::fabs(right - R) <= 8.0f;
        if (!startsInside && !endsInside && !overhangs) {
            rating = 3;
        } else if (nearly) {
            rating = 3;
            ++nearExact;
            outLeft = left;
            outRight = right;
        } else if (notInOwnTarget) {
            const bool narrow = right - left <= (R - L) / 16.0f;
            const bool atLeft = left <= L + 0.5f, atRight = right >= R - 1.5f;
            rating = 0;
            if (fillLike && fullHeight && narrow) {
                if (atLeft != atRight) {
                    rating = atLeft ? 1 : 2;
                    ++sideBars;
                }
            } else if ((fillLike || readsPicture) && fullHeight && !narrow) {
                if (atLeft == atRight && !overhangs) {
                    rating = 3;
                    ++layers;
                }
            }
        } else {
            rating = 0;
        }
        if (!nearly && left < L - 0.5f && right > R + 0.5f)
            ++ranPast;
    }
    static constexpr Placement kPlaced[] = {Placement::centre, Placement::left, Placement::right, Placement::stretched,
                                            Placement::repeated};
    rating = std::clamp(rating, 0, 4);
    uint64_t* counts[] = {&centre, &this->left, &this->right, &stretched, &repeated};
    ++*counts[rating];
    if (right - left >= (R - L) / 2.0f)
        noteLargeDraw({frame, left, right, kPlaced[rating]});
    return rating;
}

namespace {

// The piece with the draw's rows set as asked: moved so its top or bottom lands on the
// region's, or stretched over the region's rows (the map's rows keep their target rows).
DisplayMap placeRows(DisplayMap piece, const WideView::RowPlacement& rows)
{
    using Rows = WideView::Rows;
    const float origin = piece.originY;
    if (rows.rows == Rows::top) {
        piece.originY = origin + rows.top - rows.toTop;
    } else if (rows.rows == Rows::bottom) {
        piece.originY = origin + rows.bottom - rows.toBottom;
    } else if (rows.rows == Rows::stretch && rows.bottom > rows.top && rows.toBottom > rows.toTop) {
        const float factor = (rows.toBottom - rows.toTop) / (rows.bottom - rows.top);
        piece.scaleY = piece.scaleY * factor;
        piece.height = piece.height / factor;
        piece.originY = rows.top - (rows.toTop - origin) / factor;
    }
    return piece;
}

} // namespace

std::vector<DisplayMap> WideView::pieces(int rating, float left, float right, const DisplayMap& map,
                                         const RowPlacement& rows)
{
    DisplayMap piece = map;
    if (rating == 1) {
        piece.originX = left;
    } else if (rating == 2) {
        piece.originX = right - map.width;
    } else if (rating == 3 && right > left) {
        piece.scaleX = map.scaleX * map.width / (right - left);
        piece.originX = left;
        piece.width = right - left;
    } else if (rating == 4 && right - left >= 1.0f) {
        // Copy k is drawn k widths over: the game's own first, then the copies that reach
        // the picture and lie at least partly outside the shown columns.
        const float w = right - left;
        const float first = map.originX, last = map.originX + map.width;
        std::vector<DisplayMap> copies = {placeRows(piece, rows)};
        const int32_t lowest = int32_t(std::floor((first - right) / w)) + 1;
        const int32_t highest = int32_t(std::ceil((last - left) / w)) - 1;
        for (int32_t k = lowest; k <= highest && copies.size() < kMostCopies; ++k) {
            const float from = left + float(k) * w, to = right + float(k) * w;
            if (k == 0 || (from >= map.spanLeft && to <= map.spanRight))
                continue;
            DisplayMap copy = piece;
            copy.originX = map.originX - float(k) * w;
            copies.push_back(placeRows(copy, rows));
        }
        return copies;
    }
    return {placeRows(piece, rows)};
}

std::vector<DisplayMap> WideView::pieces(int rating, float left, float right, const DisplayMap& map)
{
    return pieces(rating, left, right, map, RowPlacement{});
}

void WideView::noteLargeDraw(const LargeDraw& draw)
{
    largeDraws[largeDrawCount % kLargeDraws] = draw;
    ++largeDrawCount;
}

std::string WideView::largeTwoDReport() const
{
    static constexpr const char* kPlaced[] = {"centre", "left", "right", "stretched", "repeated"};
    if (largeDrawCount == 0)
        return {};
    std::string text = "    large 2D lately (wide frame: x extent, placed):";
    const uint64_t first = largeDrawCount - std::min<uint64_t>(largeDrawCount, kLargeDraws);
    for (uint64_t k = first; k < largeDrawCount; ++k) {
        const LargeDraw& draw = largeDraws[k % kLargeDraws];
        text += strprintf(" %llu: %.1f..%.1f %s;", static_cast<unsigned long long>(draw.frame), draw.left, draw.right,
                          kPlaced[static_cast<size_t>(draw.placed)]);
    }
    return text + "\n";
}

} // namespace qv
