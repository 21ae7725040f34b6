#include "render/frame/wide_batch.h"

#include "render/display/display_map.h"
#include "render/frame/batch_draw_state.h"
#include "render/frame/console_batch.h"
#include "render/frame/wide_view.h"

#include <algorithm>

namespace qv {

bool drawsWidened(const DisplayMap& map)
{
    return map.spanRight > map.spanLeft;
}

std::vector<DisplayMap> widenedPieces(WideView& wide, const ConsoleBatch& batch, const BatchPass& pass,
                                      const std::vector<ConsoleVertex>& vertices, const DisplayMap& view,
                                      bool notInOwnTarget, uint64_t frame)
{
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    bool extent = false;
    const size_t end = std::min<size_t>(size_t(batch.firstVertex) + batch.vertexCount, vertices.size());
    for (size_t i = batch.firstVertex; i < end; ++i) {
        const ConsoleVertex& v = vertices[i];
        if (v.h > 0.0f)
            continue;
        left = extent ? std::min(left, v.x) : v.x;
        right = extent ? std::max(right, v.x) : v.x;
        top = extent ? std::min(top, v.y) : v.y;
        bottom = extent ? std::max(bottom, v.y) : v.y;
        extent = true;
    }
    const bool fillLike = batch.batchKind == BatchKind::fill ||
                          (batch.batchKind == BatchKind::draw && !batch.texture && pass.kind < 0.5f);
    wide.frame = frame;
    float from = 0.0f, to = 0.0f;
    const int rating = wide.classify(extent, left, right, top, bottom, batch.texelsKey, view, fillLike, notInOwnTarget,
                                     batch.feedbackSource.known != 0, from, to);
    std::vector<DisplayMap> pieces = WideView::pieces(rating, from, to, view, wide.placedRows);
    if (rating == 4)
        wide.pastEdge += pieces.size() - 1;
    return pieces;
}

} // namespace qv
