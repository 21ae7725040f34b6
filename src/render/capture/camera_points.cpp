#include <cmath>

#include "render/capture/capture_records.h"

namespace qv {

bool CaptureFrame::cameraPoint(const CaptureVertex& record, CameraPoint& point) const
{
    if (record.transform >= transforms.size())
        return false;
    const CaptureTransform& t = transforms[record.transform];
    const int16_t* r = t.rotation;
    const float tx = float(t.translation[0]), ty = float(t.translation[1]), tz = float(t.translation[2]);
    const float scale = 1.0f / 4096.0f;
    point[0] = float(record.x) + (float(r[0]) * tx + float(r[3]) * ty + float(r[6]) * tz) * scale;
    point[1] = float(record.y) + (float(r[1]) * tx + float(r[4]) * ty + float(r[7]) * tz) * scale;
    point[2] = float(record.z) + (float(r[2]) * tx + float(r[5]) * ty + float(r[8]) * tz) * scale;
    for (float v : point) {
        if (!(std::fabs(v) < 10000000.0f))
            return false;
    }
    return true;
}

void CaptureFrame::cameraPoints(std::vector<CameraPoint>& points, std::vector<uint16_t>& depths) const
{
    points.clear();
    depths.clear();
    points.reserve(vertices.size());
    depths.reserve(vertices.size());
    for (const CaptureVertex& record : vertices) {
        CameraPoint point;
        if (!cameraPoint(record, point))
            continue;
        points.push_back(point);
        depths.push_back(record.sz);
    }
}

} // namespace qv
