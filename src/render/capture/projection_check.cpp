#include "render/capture/projection_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/capture/frame_pairing.h"
#include "render/capture/frame_pose.h"

namespace qv {
namespace {

constexpr uint16_t nearDepth = 8000;

// The element at index floor((n - 1) * q) of the sorted errors.
float quantile(const std::vector<float>& sorted, double q)
{
    return sorted[std::size_t(std::floor(double(sorted.size() - 1) * q))];
}

bool onScreen(float v)
{
    return v >= -1024.0f && v <= 1024.0f;
}

} // namespace

ProjectionCheck checkProjection(const std::array<CaptureFrame, 4>& frames, uint64_t depth, const FramePairing& pairing,
                                const float* d, const float* r)
{
    ProjectionCheck check;
    if (!pairing.ok) {
        check.reason = pairing.reason;
        return check;
    }
    if (depth > 3) {
        check.reason = "no such frame";
        return check;
    }
    const CaptureFrame& later = frames[depth];
    FramePose pose;
    if (!later.estimatePose(pose)) {
        check.reason = "no pass to project through";
        return check;
    }
    const float ofx = float(pose.offsetX) / 65536.0f, ofy = float(pose.offsetY) / 65536.0f;
    float followed[3] = {};
    if (pairing.hasConsensus) {
        for (int a = 0; a < 3; ++a)
            followed[a] = -pairing.consensus[a];
    }

    check.pairs = uint32_t(pairing.pairs.size());
    std::vector<float> errors, statics, nears;
    double sumX = 0, sumY = 0;
    for (const FramePairing::Pair& pair : pairing.pairs) {
        const float q[3] = {pair.earlierPoint[0] - d[0], pair.earlierPoint[1] - d[1], pair.earlierPoint[2] - d[2]};
        const float z = r[6] * q[0] + r[7] * q[1] + r[8] * q[2];
        if (z <= 1.0f || pair.laterIndex >= later.vertices.size())
            continue;
        const CaptureVertex& record = later.vertices[pair.laterIndex];
        if (std::abs(record.sx) >= 1024 || std::abs(record.sy) >= 1024) {
            ++check.dropped;
            continue;
        }
        const float sx = float(pose.h) * (r[0] * q[0] + r[1] * q[1] + r[2] * q[2]) / z + ofx;
        const float sy = float(pose.h) * (r[3] * q[0] + r[4] * q[1] + r[5] * q[2]) / z + ofy;
        if (!onScreen(sx) || !onScreen(sy)) {
            ++check.dropped;
            continue;
        }
        const float error = std::hypot(sx - float(record.sx), sy - float(record.sy));
        errors.push_back(error);
        sumX += double(sx) - double(record.sx);
        sumY += double(sy) - double(record.sy);
        if (pairing.hasConsensus && followsMotion(pair, followed, 0.0f))
            statics.push_back(error);
        if (pair.near)
            nears.push_back(error);
    }
    check.scored = uint32_t(errors.size());
    if (errors.size() < 8) {
        check.reason = "too few pairs are in front of the camera";
        return check;
    }
    std::sort(errors.begin(), errors.end());
    check.median = quantile(errors, 0.5);
    check.p90 = quantile(errors, 0.9);
    check.p99 = quantile(errors, 0.99);
    check.worst = errors.back();
    check.biasX = float(sumX / double(check.scored));
    check.biasY = float(sumY / double(check.scored));
    if (statics.size() >= 8) {
        std::sort(statics.begin(), statics.end());
        check.staticCount = uint32_t(statics.size());
        check.staticMedian = quantile(statics, 0.5);
    }
    check.nearPairs = pairing.nearPairs;
    if (nears.size() >= 16) {
        std::sort(nears.begin(), nears.end());
        check.nearCount = uint32_t(nears.size());
        check.nearMedian = quantile(nears, 0.5);
        check.nearP90 = quantile(nears, 0.9);
    }
    check.sz3Limit = nearDepth;
    check.ok = true;
    return check;
}

} // namespace qv
