#include "render/d3d12/lights/d3d12_model_lamp_grid.h"

#include "world/host/lamp_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

// The table's rows: a head of two rows, two groups of three rows for each axis's runs,
// and one row a cell.
uint32_t lampTableRowCount(const LampTable& table)
{
    return uint32_t((table.horizontalAngles.size() - 1) * (table.verticalAngles.size() - 1) + 14);
}

void padIndex(std::vector<float>& index)
{
    while (index.size() % 4 != 0 || index.empty())
        index.push_back(0.0f);
}

// Whether a circle at (x, z) of radius r reaches the square [x0, x0 + d] × [z0, z0 + d].
bool circleReaches(double x, double z, double r, double x0, double z0, double d)
{
    const double ox = x < x0 ? x0 - x : (x > x0 + d ? x - (x0 + d) : 0.0);
    const double oz = z < z0 ? z0 - z : (z > z0 + d ? z - (z0 + d) : 0.0);
    return r * r > ox * ox + oz * oz;
}

float lampLength(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

void LampGrid::appendLampRows(std::vector<LampRow>& out, const GridLamp& lamp, const std::array<float, 3>& offset,
                              float reach, float lightScale, float kind, float beamAngle, int32_t profileOffset,
                              const LampTable* profile)
{
    const std::array<float, 3> colour = {lamp.colour[0] * lightScale, lamp.colour[1] * lightScale,
                                         lamp.colour[2] * lightScale};
    const bool rectangular = lamp.rectangular();
    const float alongLength = lampLength(lamp.along);
    std::array<float, 3> second{};
    std::array<float, 3> first = lamp.facing;
    float beam = -1.0f;
    float mix = 0.0f;
    float code = kind;
    if (rectangular && profile && profileOffset >= 0) {
        const float unit = std::max(1e-12f, alongLength);
        second = {lamp.along[0] / unit, lamp.along[1] / unit, lamp.along[2] / unit};
        const bool over = lamp.profileUp < 0;
        beam = over ? -3.0f : -2.0f;
        mix = float(profileOffset);
        code = float(lampTableBeam(uint32_t(profileOffset), over));
    } else if (rectangular && kind >= 1.5f) {
        float f = kind - 2.0f;
        float side = 1.0f;
        if (!(f < 4.0f)) {
            side = -1.0f;
            f -= 4.0f;
        }
        beam = std::floor(f);
        mix = f - beam;
        if (beamAngle >= 0) {
            const float angle = beamAngle * 0.017453292f;
            const float q = side * std::sin(angle) /
                            std::max(0.001f, std::sqrt(lamp.along[0] * lamp.along[0] + lamp.along[2] * lamp.along[2]));
            first = {lamp.along[2] * q, std::cos(angle), -lamp.along[0] * q};
        }
        const float d = lamp.along[0] * first[0] + lamp.along[1] * first[1] + lamp.along[2] * first[2];
        const std::array<float, 3> rest = {lamp.along[0] - first[0] * d, lamp.along[1] - first[1] * d,
                                           lamp.along[2] - first[2] * d};
        const float unit = std::max(1e-12f, lampLength(rest));
        second = {rest[0] / unit, rest[1] / unit, rest[2] / unit};
    }
    const float bound = rectangular ? (lamp.halfHeight * lamp.halfHeight + alongLength * alongLength) * 64.0f : -1.0f;
    const float luminance = kind > 0 ? 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2] : 0.0f;
    out.push_back({offset[0], offset[1], offset[2], reach});
    out.push_back({lamp.facing[0], lamp.facing[1], lamp.facing[2], lamp.radius});
    out.push_back({first[0], first[1], first[2], bound});
    out.push_back({second[0], second[1], second[2], 1.0f / std::max(1e-30f, reach * reach)});
    out.push_back({luminance, beam, mix, 0.0f});
    out.push_back({colour[0], colour[1], colour[2], code});
    out.push_back({lamp.along[0], lamp.along[1], lamp.along[2], lamp.halfHeight});
}

void LampGrid::build(const LampGridInputs& in, StaticEmitterGrid& cache)
{
    stats = {};
    rows.clear();
    cells.clear();
    index.clear();
    originX = originZ = cellSize = 0;
    cellsX = cellsZ = 0;

    const auto tableOf = [&](const GridLamp& lamp) -> const LampTable* {
        if (lamp.profile < 0 || size_t(lamp.profile) >= in.profiles.size())
            return nullptr;
        const LampTable* table = in.profiles[size_t(lamp.profile)];
        return table && !table->isUnusable() ? table : nullptr;
    };
    // The lamps with a table come after the plain ones when any has one.
    std::vector<const GridLamp*> working;
    const bool anyProfile = std::any_of(in.lamps.begin(), in.lamps.end(),
                                        [&](const GridLamp& l) { return l.reach > 0 && tableOf(l); });
    for (int pass = 0; pass < (anyProfile ? 2 : 1); ++pass)
        for (const GridLamp& lamp : in.lamps)
            if (!anyProfile || (lamp.reach > 0 && (tableOf(lamp) != nullptr) == (pass == 1)))
                working.push_back(&lamp);

    std::array<double, 4> bounds = {1e300, 1e300, -1e300, -1e300};
    const auto grow = [&bounds](double x, double z, double r) {
        bounds[0] = std::min(bounds[0], x - r);
        bounds[1] = std::min(bounds[1], z - r);
        bounds[2] = std::max(bounds[2], x + r);
        bounds[3] = std::max(bounds[3], z + r);
    };
    const auto reachOf = [&](const GridLamp& lamp) {
        return in.reachCap > 0 && lamp.reach > in.reachCap ? in.reachCap : lamp.reach;
    };
    uint32_t lampCount = 0;
    float largestPlain = 0, largestProfile = 0;
    for (const GridLamp* lamp : working) {
        if (!(lamp->reach > 0))
            continue;
        const float r = reachOf(*lamp);
        grow(lamp->position[0], lamp->position[2], r);
        lampCount++;
        float& largest = tableOf(*lamp) ? largestProfile : largestPlain;
        largest = std::max(largest, r);
    }
    const float largest = largestPlain > 0 ? largestPlain : largestProfile;
    const size_t statics = in.staticEmitters.size();
    const size_t moving = in.movingEmitters.size();
    if (lampCount == 0 && statics == 0 && moving == 0)
        return;

    if (statics > 0) {
        if (in.staticVersion == 0 || in.staticVersion != cache.key || cache.count != statics ||
            cache.lightScale != in.lightScale || cache.beamAngle != in.beamAngle) {
            cache.key = in.staticVersion;
            cache.count = statics;
            cache.lightScale = in.lightScale;
            cache.beamAngle = in.beamAngle;
            cache.rows.clear();
            cache.positions.clear();
            cache.reaches.clear();
            cache.bounds = {1e300, 1e300, -1e300, -1e300};
            for (const GridLamp& e : in.staticEmitters) {
                appendLampRows(cache.rows, e, {0, 0, 0}, e.reach, in.lightScale, 1.0f, in.beamAngle, -1, nullptr);
                cache.positions.push_back(e.position);
                cache.reaches.push_back(e.reach);
                cache.bounds[0] = std::min(cache.bounds[0], e.position[0] - e.reach);
                cache.bounds[1] = std::min(cache.bounds[1], e.position[2] - e.reach);
                cache.bounds[2] = std::max(cache.bounds[2], e.position[0] + e.reach);
                cache.bounds[3] = std::max(cache.bounds[3], e.position[2] + e.reach);
            }
            cache.cellSize = 0;
            cache.rebuilds++;
        }
        bounds[0] = std::min(bounds[0], cache.bounds[0]);
        bounds[1] = std::min(bounds[1], cache.bounds[1]);
        bounds[2] = std::max(bounds[2], cache.bounds[2]);
        bounds[3] = std::max(bounds[3], cache.bounds[3]);
    }
    for (const GridLamp& e : in.movingEmitters)
        grow(e.position[0], e.position[2], e.reach);

    float d = lampCount > 0 ? largest / 4 : in.firstCellSize;
    if (!(d > 0))
        return;
    int64_t ix0 = 0, ix1 = 0, iz0 = 0, iz1 = 0;
    const auto range = [&] {
        ix0 = int64_t(std::floor(bounds[0] / d));
        ix1 = int64_t(std::floor(bounds[2] / d));
        iz0 = int64_t(std::floor(bounds[1] / d));
        iz1 = int64_t(std::floor(bounds[3] / d));
    };
    const auto count = [&] { return double(ix1 - ix0 + 1) * double(iz1 - iz0 + 1); };
    range();
    for (int growth = 0; growth < 4 && (statics > 0 || moving > 0) && count() > double(mostCells); ++growth) {
        d *= 1.01f * std::sqrt(float(count() / double(mostCells)));
        range();
    }
    if (ix1 < ix0 || iz1 < iz0 || count() > double(mostCells)) {
        stats.lamps = 0;
        return;
    }
    cellSize = d;
    cellsX = uint32_t(ix1 - ix0 + 1);
    cellsZ = uint32_t(iz1 - iz0 + 1);
    const double originXd = double(d) * double(ix0) - in.camera[0];
    const double originZd = double(d) * double(iz0) - in.camera[2];
    originX = float(originXd);
    originZ = float(originZd);

    // Each usable table's block follows every lamp's rows.
    std::vector<int32_t> profileOffsets(in.profiles.size(), -1);
    uint32_t running = uint32_t((lampCount + statics + moving) * 7);
    for (size_t i = 0; i < in.profiles.size(); ++i)
        if (in.profiles[i] && !in.profiles[i]->isUnusable()) {
            profileOffsets[i] = int32_t(running);
            running += lampTableRowCount(*in.profiles[i]);
        }

    const size_t cellCount = size_t(cellsX) * cellsZ;
    std::vector<std::vector<uint32_t>> lampCells(cellCount);
    uint32_t number = 0;
    bool profileLamp = false;
    for (const GridLamp* lamp : working) {
        if (!(lamp->reach > 0))
            continue;
        const float r = reachOf(*lamp);
        const std::array<float, 3> off = {float(lamp->position[0] - in.camera[0]),
                                          float(lamp->position[1] - in.camera[1]),
                                          float(lamp->position[2] - in.camera[2])};
        const LampTable* table = tableOf(*lamp);
        const int32_t profileOffset = table ? profileOffsets[size_t(lamp->profile)] : -1;
        profileLamp = profileLamp || table;
        if (table)
            stats.profileLamps++;
        appendLampRows(rows, *lamp, off, r, in.lightScale, lamp->kind, in.beamAngle, profileOffset, table);
        const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor((off[0] - r - originX) / d)));
        const int64_t x1 = std::min<int64_t>(cellsX - 1, int64_t(std::floor((off[0] + r - originX) / d)));
        const int64_t z0 = std::max<int64_t>(0, int64_t(std::floor((off[2] - r - originZ) / d)));
        const int64_t z1 = std::min<int64_t>(cellsZ - 1, int64_t(std::floor((off[2] + r - originZ) / d)));
        const std::array<float, 3>& f = lamp->facing;
        for (int64_t z = z0; z <= z1; ++z)
            for (int64_t x = x0; x <= x1; ++x) {
                const float cx0 = originX + float(x) * d, cz0 = originZ + float(z) * d;
                if (!circleReaches(off[0], off[2], r, cx0, cz0, d))
                    continue;
                if (table && (f[0] != 0 || f[1] != 0 || f[2] != 0)) {
                    const float cornerX = f[0] > 0 ? cx0 + d : cx0;
                    const float cornerZ = f[2] > 0 ? cz0 + d : cz0;
                    if (!(std::abs(f[1]) * r + (cornerZ - off[2]) * f[2] + (cornerX - off[0]) * f[0] > 0))
                        continue;
                }
                lampCells[size_t(z) * cellsX + size_t(x)].push_back(number);
            }
        number++;
    }
    stats.lamps = lampCount;
    cells.assign(cellCount, LampRow{});
    uint32_t lampEntries = 0;
    for (size_t c = 0; c < cellCount; ++c) {
        const uint32_t n = uint32_t(lampCells[c].size());
        cells[c][0] = float(lampEntries);
        cells[c][1] = float(n);
        cells[c][2] = 0;
        lampEntries += n;
        if (n > 0)
            stats.lampCells++;
        stats.mostLamps = std::max(stats.mostLamps, n);
        for (uint32_t lampNumber : lampCells[c])
            index.push_back(float(lampNumber));
    }
    stats.lampEntries = lampEntries;

    uint32_t staticEntries = 0;
    if (statics > 0) {
        if (cache.cellSize != d) {
            cache.cellSize = d;
            cache.originCell = {int64_t(std::floor(cache.bounds[0] / d)), int64_t(std::floor(cache.bounds[1] / d))};
            cache.cellCounts = {int64_t(std::floor(cache.bounds[2] / d)) - cache.originCell[0] + 1,
                                int64_t(std::floor(cache.bounds[3] / d)) - cache.originCell[1] + 1};
            const size_t n = size_t(std::max<int64_t>(0, cache.cellCounts[0] * cache.cellCounts[1]));
            std::vector<std::vector<uint32_t>> held(n);
            for (size_t i = 0; i < statics; ++i) {
                const double ex = cache.positions[i][0], ez = cache.positions[i][2], er = cache.reaches[i];
                const int64_t x0 = int64_t(std::floor((ex - er) / d)), x1 = int64_t(std::floor((ex + er) / d));
                const int64_t z0 = int64_t(std::floor((ez - er) / d)), z1 = int64_t(std::floor((ez + er) / d));
                for (int64_t z = std::max(z0, cache.originCell[1]);
                     z <= std::min(z1, cache.originCell[1] + cache.cellCounts[1] - 1); ++z)
                    for (int64_t x = std::max(x0, cache.originCell[0]);
                         x <= std::min(x1, cache.originCell[0] + cache.cellCounts[0] - 1); ++x)
                        if (circleReaches(ex, ez, er, double(x) * d, double(z) * d, d))
                            held[size_t(z - cache.originCell[1]) * size_t(cache.cellCounts[0]) +
                                 size_t(x - cache.originCell[0])]
                                .push_back(lampCount + uint32_t(i));
            }
            cache.offsets.assign(n, 0);
            cache.counts.assign(n, 0);
            cache.index.clear();
            cache.cellsHolding = 0;
            cache.mostInCell = 0;
            for (size_t c = 0; c < n; ++c) {
                cache.offsets[c] = uint32_t(cache.index.size());
                cache.counts[c] = uint32_t(held[c].size());
                if (!held[c].empty())
                    cache.cellsHolding++;
                cache.mostInCell = std::max(cache.mostInCell, cache.counts[c]);
                for (uint32_t e : held[c])
                    cache.index.push_back(float(e));
            }
            cache.lampsAssumed = lampCount;
            cache.builds++;
        } else if (cache.lampsAssumed != lampCount) {
            const float shift = float(int64_t(lampCount) - int64_t(cache.lampsAssumed));
            for (float& e : cache.index)
                e += shift;
            cache.lampsAssumed = lampCount;
        }
        const size_t first = rows.size();
        rows.insert(rows.end(), cache.rows.begin(), cache.rows.end());
        for (size_t i = 0; i < statics; ++i)
            for (size_t k = 0; k < 3; ++k)
                rows[first + i * 7][k] = float(cache.positions[i][k] - in.camera[k]);
        for (int64_t z = 0; z < int64_t(cellsZ); ++z)
            for (int64_t x = 0; x < int64_t(cellsX); ++x) {
                LampRow& cell = cells[size_t(z) * cellsX + size_t(x)];
                cell[2] = float(lampEntries);
                cell[3] = 0;
                const int64_t cx = x + ix0 - cache.originCell[0], cz = z + iz0 - cache.originCell[1];
                if (cx >= 0 && cz >= 0 && cx < cache.cellCounts[0] && cz < cache.cellCounts[1]) {
                    const size_t c = size_t(cz) * size_t(cache.cellCounts[0]) + size_t(cx);
                    cell[2] = float(lampEntries + cache.offsets[c]);
                    cell[3] = float(cache.counts[c]);
                }
            }
        index.insert(index.end(), cache.index.begin(), cache.index.end());
        staticEntries = uint32_t(cache.index.size());
        stats.emitters = uint32_t(statics);
        stats.emitterEntries = staticEntries;
        stats.emitterCells = cache.cellsHolding;
        stats.mostEmitters = cache.mostInCell;
    }
    stats.staticBuilds = cache.builds;
    stats.staticRebuilds = cache.rebuilds;

    if (moving > 0) {
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        for (size_t j = 0; j < moving; ++j) {
            const GridLamp& e = in.movingEmitters[j];
            const double dx = e.position[0] - in.camera[0], dz = e.position[2] - in.camera[2], r = e.reach;
            appendLampRows(rows, e, {float(dx), float(e.position[1] - in.camera[1]), float(dz)}, e.reach, in.lightScale,
                           1.0f, in.beamAngle, -1, nullptr);
            const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor((dx - r - originXd) / d)));
            const int64_t x1 = std::min<int64_t>(cellsX - 1, int64_t(std::floor((dx + r - originXd) / d)));
            const int64_t z0 = std::max<int64_t>(0, int64_t(std::floor((dz - r - originZd) / d)));
            const int64_t z1 = std::min<int64_t>(cellsZ - 1, int64_t(std::floor((dz + r - originZd) / d)));
            for (int64_t z = z0; z <= z1; ++z)
                for (int64_t x = x0; x <= x1; ++x)
                    if (circleReaches(dx, dz, r, originXd + double(x) * d, originZd + double(z) * d, d))
                        pairs.emplace_back(uint32_t(size_t(z) * cellsX + size_t(x)), uint32_t(j));
        }
        std::sort(pairs.begin(), pairs.end());
        index.resize(lampEntries + staticEntries);
        for (size_t p = 0; p < pairs.size();) {
            const uint32_t c = pairs[p].first;
            LampRow& cell = cells[c];
            const uint32_t start = uint32_t(cell[2]), old = uint32_t(cell[3]);
            const uint32_t copy = uint32_t(index.size());
            for (uint32_t k = 0; k < old; ++k)
                index.push_back(index[start + k]);
            uint32_t added = 0;
            for (; p < pairs.size() && pairs[p].first == c; ++p, ++added)
                index.push_back(float(lampCount + statics + pairs[p].second));
            cell[2] = float(copy);
            cell[3] = float(old + added);
            if (old == 0)
                stats.emitterCells++;
            stats.mostEmitters = std::max(stats.mostEmitters, old + added);
        }
        stats.emitters = uint32_t(statics + moving);
        stats.moving = uint32_t(moving);
        stats.emitterEntries = staticEntries + uint32_t(pairs.size());
    }
    padIndex(index);

    if (profileLamp) {
        for (const LampTable* table : in.profiles)
            if (table && !table->isUnusable())
                table->appendRows(rows);
        stats.profiles = uint32_t(in.profiles.size());
    }
}

} // namespace qv
