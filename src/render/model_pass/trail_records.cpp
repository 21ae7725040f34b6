#include "render/model_pass/trail_records.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The smoke's noise repeats every 1536 m, so the camera's place is wrapped into one period.
constexpr double kNoisePeriod = 1536.0;

double squaredLength(double x, double y, double z)
{
    return x * x + y * y + z * z;
}

void moveRow(Float4& row, const std::array<double, 3>& offset)
{
    for (int k = 0; k < 3; ++k)
        row[k] = float(row[k] + offset[k]);
}

} // namespace

void smokeMarchParams(ModelTrailConstants& out, const std::array<double, 3>& camera, double metresPerUnit,
                      uint32_t keepBits, uint32_t targetWidth, uint32_t targetHeight)
{
    const double u = metresPerUnit > 0.0 ? 1.0 / metresPerUnit : 1.0;
    out.mtrLook = {0.9f, 0.6f, 1.5f, 2.5f};
    out.mtrRes = {2.0f, float((targetWidth + 1) / 2), float((targetHeight + 1) / 2), float(keepBits)};
    for (int k = 0; k < 3; ++k) {
        const double metres = camera[k] / u;
        out.mtrPlace[k] = float(metres - kNoisePeriod * std::floor(metres / kNoisePeriod));
    }
    out.mtrPlace[3] = 0.0f;
    out.mtrFade = {float(100.0 * u), float(50.0 * u), float(50.0 * u), 0.0f};
}

size_t buildTrailRecords(const std::vector<TrailRecord>& puffs, const std::vector<TrailRecord>& ribbons,
                         const std::array<double, 3>& origin, const std::array<double, 3>& camera,
                         std::vector<TrailRecord>& out, std::vector<std::pair<double, uint32_t>>& scratch)
{
    out.clear();
    scratch.clear();
    const std::array<double, 3> offset = {origin[0] - camera[0], origin[1] - camera[1], origin[2] - camera[2]};
    for (size_t i = 0; i < puffs.size(); ++i) {
        const Float4& p = puffs[i].rows[0];
        scratch.emplace_back(squaredLength(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]), uint32_t(i));
    }
    for (size_t i = 0; i < ribbons.size(); ++i) {
        const Float4& a = ribbons[i].rows[0];
        const Float4& b = ribbons[i].rows[1];
        scratch.emplace_back(squaredLength((double(a[0]) + b[0]) * 0.5 + offset[0],
                                           (double(a[1]) + b[1]) * 0.5 + offset[1],
                                           (double(a[2]) + b[2]) * 0.5 + offset[2]),
                             uint32_t(puffs.size() + i));
    }
    std::stable_sort(scratch.begin(), scratch.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.reserve(scratch.size());
    for (const auto& [distance, index] : scratch) {
        const bool ribbon = index >= puffs.size();
        TrailRecord record = ribbon ? ribbons[index - puffs.size()] : puffs[index];
        moveRow(record.rows[0], offset);
        moveRow(record.rows[ribbon ? 1 : 3], offset);
        record.rows[5][3] = ribbon ? 1.0f : 0.0f;
        out.push_back(record);
    }
    return out.size();
}

size_t collectStreaks(const std::vector<Streak>& streaks, const std::array<double, 3>& camera,
                      std::vector<StreakRecord>& out, std::array<uint32_t, 5>& counts)
{
    out.clear();
    counts = {};
    for (const Streak& streak : streaks) {
        const uint8_t blend = std::min<uint8_t>(streak.blend, 4);
        float brightest = 0.0f;
        for (const auto& colour : streak.colours)
            for (float channel : colour)
                brightest = std::max(brightest, channel);
        // A dark streak adds nothing under the adding and subtracting blends.
        if (brightest <= 0.0f && !streak.flagR && blend >= 2)
            continue;
        StreakRecord record;
        const float flags = float(blend * 16 + 8 * streak.flagV + 4 * streak.flagQ + 2 * streak.flagU +
                                  int(streak.flagR));
        const std::array<float, 4> lastColumn = {std::max(0.0f, streak.law[0]), streak.law[1], streak.law[2], flags};
        for (int c = 0; c < 4; ++c) {
            const auto& corner = streak.corners[c];
            record.rows[c] = {float(corner[0] - camera[0]), float(corner[1] - camera[1]), float(corner[2] - camera[2]),
                              lastColumn[c]};
            record.rows[4 + c] = {streak.colours[c][0], streak.colours[c][1], streak.colours[c][2], 0.0f};
        }
        record.rows[8] = {streak.uv[0][0], streak.uv[0][1], streak.uv[1][0], streak.uv[1][1]};
        record.rows[9] = {streak.uv[2][0], streak.uv[2][1], streak.uv[3][0], streak.uv[3][1]};
        out.push_back(record);
        ++counts[blend];
        if (blend != 0 && streak.flagR)
            ++counts[0];
    }
    return out.size();
}

} // namespace qv
