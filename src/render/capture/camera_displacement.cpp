#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "render/capture/camera_fit.h"
#include "render/capture/capture_records.h"
#include "render/capture/frame_pose.h"
#include "render/capture/pack_cell.h"

namespace qv {
namespace {

constexpr std::size_t fewestVertices = 24;
// The vote compares about this many earlier far vertices with every later one.
constexpr std::size_t voteSample = 256;
constexpr float farthestShift = 400.0f;
constexpr float matchRadiusSquared = 2.25f;

// The points at or beyond the frame's median screen depth.
std::vector<CameraPoint> farPoints(const CaptureFrame& frame, std::size_t& all)
{
    std::vector<CameraPoint> points;
    std::vector<uint16_t> depths;
    frame.cameraPoints(points, depths);
    all = points.size();
    std::vector<uint16_t> order = depths;
    const uint16_t median = CameraFit::medianOf(order);
    std::vector<CameraPoint> far;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (depths[i] >= median)
            far.push_back(points[i]);
    }
    return far;
}

// The later frame's far points by the unit cell they round into.
class CellGrid {
public:
    explicit CellGrid(const std::vector<CameraPoint>& points) : points(points)
    {
        for (uint32_t i = 0; i < points.size(); ++i)
            cells[packCell(points[i][0], points[i][1], points[i][2])].push_back(i);
    }

    // The nearest point within 1.5 units of p, or null.
    const CameraPoint* nearest(const CameraPoint& p) const
    {
        const float cx = std::nearbyint(p[0]), cy = std::nearbyint(p[1]), cz = std::nearbyint(p[2]);
        const CameraPoint* best = nullptr;
        float bestSquared = matchRadiusSquared;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto cell = cells.find(packCell(cx + float(dx), cy + float(dy), cz + float(dz)));
                    if (cell == cells.end())
                        continue;
                    for (uint32_t index : cell->second) {
                        const CameraPoint& l = points[index];
                        const float ex = l[0] - p[0], ey = l[1] - p[1], ez = l[2] - p[2];
                        const float squared = ex * ex + ey * ey + ez * ez;
                        if (squared < bestSquared) {
                            bestSquared = squared;
                            best = &l;
                        }
                    }
                }
            }
        }
        return best;
    }

private:
    const std::vector<CameraPoint>& points;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
};

} // namespace

void CaptureFrame::displacementSince(const CaptureFrame& earlier, FramePose& pose) const
{
    std::size_t earlierAll = 0, laterAll = 0;
    const std::vector<CameraPoint> farE = farPoints(earlier, earlierAll);
    const std::vector<CameraPoint> farL = farPoints(*this, laterAll);
    if (earlierAll < fewestVertices || laterAll < fewestVertices) {
        pose.reason = "too few vertices to match between frames";
        return;
    }
    if (farE.size() < fewestVertices || farL.size() < fewestVertices) {
        pose.reason = "too few far vertices to match between frames";
        return;
    }
    pose.farCount = uint32_t(farE.size());

    const std::size_t stride = farE.size() <= voteSample ? 1 : farE.size() / voteSample + 1;
    std::unordered_map<uint64_t, uint32_t> votes;
    for (std::size_t i = 0; i < farE.size(); i += stride) {
        const CameraPoint& e = farE[i];
        for (const CameraPoint& l : farL) {
            const float dx = l[0] - e[0], dy = l[1] - e[1], dz = l[2] - e[2];
            if (std::fabs(dx) <= farthestShift && std::fabs(dy) <= farthestShift && std::fabs(dz) <= farthestShift)
                ++votes[packCell(dx, dy, dz)];
        }
    }
    if (votes.empty()) {
        pose.reason = "no two vertices near enough to pair";
        return;
    }
    std::vector<std::pair<uint64_t, uint32_t>> candidates(votes.begin(), votes.end());
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    candidates.resize(std::min<std::size_t>(candidates.size(), 8));

    const CellGrid grid(farL);
    uint32_t bestFollowers = 0;
    float bestMean[3] = {};
    for (const auto& [key, count] : candidates) {
        const std::array<int32_t, 3> s = unpackCell(key);
        uint32_t followers = 0;
        double sum[3] = {};
        for (const CameraPoint& e : farE) {
            const CameraPoint p{e[0] + float(s[0]), e[1] + float(s[1]), e[2] + float(s[2])};
            const CameraPoint* l = grid.nearest(p);
            if (!l)
                continue;
            ++followers;
            for (int a = 0; a < 3; ++a)
                sum[a] += double((*l)[a] - e[a]);
        }
        if (s[0] == 0 && s[1] == 0 && s[2] == 0) {
            pose.heldStill = followers;
        } else if (followers > bestFollowers) {
            bestFollowers = followers;
            for (int a = 0; a < 3; ++a)
                bestMean[a] = float(sum[a] / followers);
        }
    }
    if (bestFollowers == 0) {
        pose.reason = "no shift that more than a handful of vertices follow";
        return;
    }
    for (int a = 0; a < 3; ++a)
        pose.displacement[a] = -bestMean[a];
    pose.followers = bestFollowers;
    pose.distance = std::sqrt(bestMean[0] * bestMean[0] + bestMean[1] * bestMean[1] + bestMean[2] * bestMean[2]);
    pose.hasDisplacement = true;
    pose.reason.clear();
}

} // namespace qv
