#include "world/atmosphere/atmo_correction.h"
#include "world/atmosphere/table_lookup.h"

#include <algorithm>
#include <cmath>

namespace qv {

Rgb AtmoCorrection::at(float row, float heading) const
{
    if (rows <= 0 || table.empty())
        return {0.0f, 0.0f, 0.0f};
    const float r = std::clamp(row, 0.0f, float(rows - 1));
    const float c = std::clamp(std::fabs(heading) / 180.0f, 0.0f, 1.0f) * float(columns - 1);
    return bilinearRgb(table.data(), columns, rows, 3, c, r);
}

void buildCorrectionTable(AtmoCorrection& correction, const std::vector<SkySample>& samples,
                          const std::vector<Rgb>& levels, int nodeCount, float altitude)
{
    correction.rows = nodeCount;
    correction.table.assign(size_t(std::max(nodeCount, 0)) * AtmoCorrection::columns * 3, 0.0f);
    correction.mean = 0.0f;
    correction.worst = 0.0f;
    struct Entry {
        float azimuth;
        Rgb difference;
    };
    std::vector<Entry> entries;
    double sum = 0.0;
    int filled = 0;
    for (int row = 0; row < nodeCount; ++row) {
        entries.clear();
        for (size_t i = 0; i < samples.size() && i < levels.size(); ++i) {
            const SkySample& s = samples[i];
            if (s.node != row || s.altitude != altitude)
                continue;
            entries.push_back(
                {s.azimuth, {s.colour[0] - levels[i][0], s.colour[1] - levels[i][1], s.colour[2] - levels[i][2]}});
        }
        if (entries.empty())
            continue;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.azimuth < b.azimuth; });
        ++filled;
        for (int k = 0; k < AtmoCorrection::columns; ++k) {
            const float heading = float(k) * 180.0f / 31.0f;
            size_t l = 0;
            for (size_t e = 0; e < entries.size(); ++e)
                if (entries[e].azimuth <= heading)
                    l = e;
            Rgb value = entries[l].difference;
            if (l + 1 < entries.size() && heading > entries[l].azimuth) {
                const float t = (heading - entries[l].azimuth) /
                                std::max(entries[l + 1].azimuth - entries[l].azimuth, 0.001f);
                for (int c = 0; c < 3; ++c)
                    value[size_t(c)] += (entries[l + 1].difference[size_t(c)] - value[size_t(c)]) * t;
            }
            float* cell = correction.cell(row, k);
            for (int c = 0; c < 3; ++c) {
                cell[c] = value[size_t(c)];
                sum += std::fabs(cell[c]);
                correction.worst = std::max(correction.worst, std::fabs(cell[c]));
            }
        }
    }
    if (filled > 0)
        correction.mean = float(sum / (96.0 * filled));
}

float nodeRow(const SkyNode* nodes, int count, float elevation)
{
    if (count <= 1 || elevation >= nodes[0].elevation)
        return 0.0f;
    for (int i = 0; i + 1 < count; ++i) {
        const float upper = nodes[i].elevation;
        const float lower = nodes[i + 1].elevation;
        if (elevation >= lower) {
            const float span = upper - lower;
            return float(i) + (span > 1e-6f ? (upper - elevation) / span : 0.0f);
        }
    }
    return float(count - 1);
}

} // namespace qv
