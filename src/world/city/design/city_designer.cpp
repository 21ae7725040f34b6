#include "world/city/design/city_designer.h"

#include "world/grid/parallel_for.h"

#include <cmath>

namespace qv {

namespace {

// Metres between the samples an arterial's quiet share is taken from, and between the street
// samples of the index.
constexpr float kQuietSampleStep = 10;
constexpr float kStreetSampleStep = 6;

// Whether more than half of an arterial's samples lie on quiet-island cells.
bool mostlyQuiet(const StreetLine& line, const CityPlan& plan, float& length)
{
    uint32_t samples = 0, quiet = 0;
    length = 0;
    const size_t points = line.points.size() / 2;
    for (size_t k = 0; k + 1 < points; ++k) {
        const float x0 = line.points[2 * k], z0 = line.points[2 * k + 1];
        const float dx = line.points[2 * k + 2] - x0, dz = line.points[2 * k + 3] - z0;
        const float segment = std::hypot(dx, dz);
        for (float e = 0; e < segment; e += kQuietSampleStep) {
            ++samples;
            const int column = cellIndexOf(std::floor((x0 + dx * e / segment - plan.originX) / plan.cell));
            const int row = cellIndexOf(std::floor((z0 + dz * e / segment - plan.originZ) / plan.cell));
            if (column < 0 || row < 0 || uint32_t(column) >= plan.columns || uint32_t(row) >= plan.rows)
                continue;
            const size_t index = size_t(row) * plan.columns + size_t(column);
            if (index < plan.quietMask.size() && plan.quietMask[index] != 0)
                ++quiet;
        }
        length += segment;
    }
    return samples > 0 && samples < 2 * quiet;
}

} // namespace

CityDesigner::CityDesigner(const TerrainSet* terrain, CitySet* city, CityDesignParams* params)
    : terrain(terrain), city(city), params(params)
{
    lineSamples.cell = 64;
    lineSegments.cell = 128;
    motorwayGrid.cell = 128;
}

unsigned CityDesigner::workerThreads() const
{
    return threads == 0 ? hardwareThreads() : threads;
}

void CityDesigner::addLine(StreetLine line)
{
    CityPlan& p = *plan;
    const size_t points = line.points.size() / 2;
    float length = 0;
    if (line.kind == 0 && line.width > params->collectorWidth && !line.startJoined && !line.endJoined &&
        !p.quietMask.empty() && points >= 2 && mostlyQuiet(line, p, length)) {
        line.width = params->collectorWidth;
        ++p.stats.arterialsNarrowed;
        p.stats.arterialsNarrowedKm += length / 1000;
    }
    const auto index = uint32_t(p.streets.size());
    float sum = 0;
    for (size_t k = 0; k + 1 < points; ++k) {
        const float x0 = line.points[2 * k], z0 = line.points[2 * k + 1];
        const float x1 = line.points[2 * k + 2], z1 = line.points[2 * k + 3];
        const float segment = std::hypot(x1 - x0, z1 - z0);
        if (!(segment >= 1e-4f))
            continue;
        const float ux = (x1 - x0) / segment, uz = (z1 - z0) / segment;
        for (float e = 0; e < segment; e += kStreetSampleStep)
            lineSamples.add(x0 + e * ux, z0 + e * uz, ux, uz, index, sum + e);
        lineSegments.add(x0, z0, x1, z1, index, uint32_t(k));
        sum += segment;
    }
    if (points >= 1)
        lineSamples.add(line.points[2 * points - 2], line.points[2 * points - 1], 0, 0, index, sum);
    if (line.kind < p.stats.streetsAdded.size())
        ++p.stats.streetsAdded[line.kind];
    p.streets.push_back(std::move(line));
}

void CityDesigner::indexMotorway()
{
    const CityPlan& p = *plan;
    motorwaySegments.clear();
    motorwayAlong.clear();
    float minX = p.originX, maxX = p.originX + float(p.columns) * p.cell;
    float minZ = p.originZ, maxZ = p.originZ + float(p.rows) * p.cell;
    for (const DesignLine& line : p.designLines) {
        const size_t points = line.points.size() / 3;
        std::vector<float> along(points, 0);
        for (size_t i = 0; i < points; ++i) {
            const float x = line.points[3 * i], z = line.points[3 * i + 1];
            if (i > 0)
                along[i] = along[i - 1] + std::hypot(x - line.points[3 * i - 3], z - line.points[3 * i - 2]) * units;
            minX = std::min(minX, x * units);
            maxX = std::max(maxX, x * units);
            minZ = std::min(minZ, z * units);
            maxZ = std::max(maxZ, z * units);
        }
        motorwayAlong.push_back(std::move(along));
    }
    // Far enough round the lines that a query near their ends finds them.
    constexpr float kMargin = 300;
    constexpr float kCell = 200;
    motorwayGrid.reset(minX - kMargin, minZ - kMargin, maxX + kMargin, maxZ + kMargin, kCell);
    for (size_t m = 0; m < p.designLines.size(); ++m) {
        const std::vector<float>& pts = p.designLines[m].points;
        float sum = 0;
        for (size_t k = 0; k + 1 < pts.size() / 3; ++k) {
            const float x0 = pts[3 * k] * units, z0 = pts[3 * k + 1] * units;
            const float x1 = pts[3 * k + 3] * units, z1 = pts[3 * k + 4] * units;
            motorwayGrid.add(x0, z0, x1, z1, uint32_t(m), uint32_t(motorwaySegments.size()));
            motorwaySegments.push_back({x0, z0, x1, z1, float(m), sum});
            sum += std::hypot(x1 - x0, z1 - z0);
        }
    }
}

} // namespace qv
