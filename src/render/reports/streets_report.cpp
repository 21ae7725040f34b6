#include "render/reports/streets_report.h"

#include "base/format_text.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstdio>

namespace qv {

std::string streetsReport(const std::vector<StreetSegment>& segments, const std::string& arguments)
{
    int type = -1;
    float box[4] = {-1e30f, -1e30f, 1e30f, 1e30f};
    std::sscanf(arguments.c_str(), "%d %f %f %f %f", &type, &box[0], &box[1], &box[2], &box[3]);
    std::string lines;
    uint32_t matching = 0, shown = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const StreetSegment& s = segments[i];
        const int segmentType = int(s[5]);
        if (type >= 0 && type != segmentType)
            continue;
        if (std::max(s[0], s[2]) < box[0] || std::min(s[0], s[2]) > box[2] || std::max(s[1], s[3]) < box[1] ||
            std::min(s[1], s[3]) > box[3])
            continue;
        ++matching;
        if (shown == 400)
            continue;
        ++shown;
        lines += strprintf("  %u type %d half %.1f m: %.0f %.0f -> %.0f %.0f\n", unsigned(i), segmentType, double(s[4]),
                           double(s[0]), double(s[1]), double(s[2]), double(s[3]));
    }
    return strprintf("designed streets: %u segments in all, %u matching, %u shown\n", unsigned(segments.size()),
                     matching, shown) +
           lines;
}

std::vector<StreetSegment> designedStreets(const TerrainStage* stage)
{
    std::vector<StreetSegment> segments;
    if (!stage)
        return segments;
    const std::vector<float>& pieces = stage->design.roadNet.pieces;
    const float units = stage->city && stage->city->units > 0 ? stage->city->units : 1.0f;
    segments.resize(pieces.size() / kRoadPieceValues);
    for (size_t i = 0; i < segments.size(); ++i) {
        std::copy_n(pieces.begin() + std::ptrdiff_t(i * kRoadPieceValues), kRoadPieceValues, segments[i].begin());
        for (size_t end = 0; end < 4; ++end)
            segments[i][end] *= units;
    }
    return segments;
}

} // namespace qv
