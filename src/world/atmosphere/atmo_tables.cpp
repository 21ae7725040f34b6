#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/table_lookup.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

namespace {

constexpr float kGoldenAngle = 2.3999631f;
constexpr int kTransmittanceSteps = 40;
constexpr int kScatteringSteps = 24;

} // namespace

void AtmoModel::buildTransmittance()
{
    transmittanceTable.assign(size_t(transmittanceRows) * transmittanceColumns * 3, 0.0f);
    const float top = params.planetRadius + params.atmosphereHeight;
    for (int r = 0; r < transmittanceRows; ++r) {
        const float v = (float(r) + 0.5f) / float(transmittanceRows);
        const float h = v * v * params.atmosphereHeight;
        const float origin[3] = {0.0f, params.planetRadius + h, 0.0f};
        for (int c = 0; c < transmittanceColumns; ++c) {
            const float mu = (float(c) + 0.5f) / float(transmittanceColumns) * 1.25f - 0.25f;
            const float direction[3] = {std::sqrt(std::max(1.0f - mu * mu, 0.0f)), mu, 0.0f};
            float* cell = &transmittanceTable[(size_t(r) * transmittanceColumns + c) * 3];
            if (raySphereEnter(origin, direction, params.planetRadius) > 0.0f)
                continue; // the ground: no light through
            const float length = raySphereExit(origin, direction, top);
            if (length <= 0.0f) {
                cell[0] = cell[1] = cell[2] = 1.0f;
                continue;
            }
            const float first = std::min(length * 0.5f, 1.0f);
            float depth[3] = {};
            float previous = 0.0f;
            for (int i = 1; i <= kTransmittanceSteps; ++i) {
                const float end = first * std::pow(length / first, float(i) / float(kTransmittanceSteps));
                const float mid = 0.5f * (previous + end);
                const float p[3] = {direction[0] * mid, origin[1] + direction[1] * mid, 0.0f};
                const float altitude = std::sqrt(p[0] * p[0] + p[1] * p[1]) - params.planetRadius;
                const Rgb e = extinctionAt(altitude);
                for (int k = 0; k < 3; ++k)
                    depth[k] += e[k] * (end - previous);
                previous = end;
            }
            for (int k = 0; k < 3; ++k)
                cell[k] = std::exp(-depth[k]);
        }
    }
}

void AtmoModel::multiScatteringRows(int first, int stride, int directions)
{
    if (directions <= 0 || stride <= 0)
        return;
    const float top = params.planetRadius + params.atmosphereHeight;
    const float n = float(directions);
    for (int a = first; a < scatteringRows; a += stride) {
        const float v = (float(a) + 0.5f) / float(scatteringRows);
        const float h = std::max(1.0f, params.atmosphereHeight * v * v);
        const float origin[3] = {0.0f, params.planetRadius + h, 0.0f};
        for (int i = 0; i < scatteringColumns; ++i) {
            const float muS = (float(i) + 0.5f) * 2.0f / float(scatteringColumns) - 1.0f;
            const float sun[3] = {0.0f, muS, std::sqrt(std::max(1.0f - muS * muS, 0.0f))};
            float light[3] = {};
            float transfer[3] = {};
            for (int j = 0; j < directions; ++j) {
                const float y = 1.0f - (float(j) + 0.5f) * 2.0f / n;
                const float radius = std::sqrt(std::max(1.0f - y * y, 0.0f));
                const float phi = float(j) * kGoldenAngle;
                const float dir[3] = {radius * std::cos(phi), y, radius * std::sin(phi)};
                float length = raySphereEnter(origin, dir, params.planetRadius);
                if (length <= 0.0f)
                    length = raySphereExit(origin, dir, top);
                const float nu = dir[0] * sun[0] + dir[1] * sun[1] + dir[2] * sun[2];
                const float phaseRayleigh = (1.0f + nu * nu) * 0.059683103f;
                const float phaseMie = henyeyGreenstein(nu, params.mieAsymmetry, 0.0f);
                const float phaseMist = henyeyGreenstein(nu, params.mistAsymmetry, 1e-6f);
                float pathT[3] = {1.0f, 1.0f, 1.0f};
                float previous = 0.0f;
                for (int k = 1; k <= kScatteringSteps; ++k) {
                    const float s = float(k) / float(kScatteringSteps);
                    const float end = length * s * s;
                    const float delta = end - previous;
                    const float mid = 0.5f * (previous + end);
                    previous = end;
                    const float p[3] = {dir[0] * mid, origin[1] + dir[1] * mid, dir[2] * mid};
                    const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                    const float altitude = r - params.planetRadius;
                    const std::array<float, 4> d = densities(altitude);
                    const float mu = (p[0] * sun[0] + p[1] * sun[1] + p[2] * sun[2]) / r;
                    const Rgb sunT = transmittanceAt(altitude, mu);
                    const float sMie = mieScattering * d[1];
                    const float sMist = params.mistExtinction * params.mistAlbedo * d[3];
                    for (int c = 0; c < 3; ++c) {
                        const float sRay = rayleigh[c] * d[0];
                        const float sigma = sRay + mieExtinction * d[1] + ozone[c] * d[2] +
                                            params.mistExtinction * d[3];
                        const float integral = sigma > 1e-10f ? pathT[c] * (1.0f - std::exp(-sigma * delta)) / sigma
                                                              : pathT[c] * delta;
                        pathT[c] *= std::exp(-sigma * delta);
                        const float scattered = sRay * phaseRayleigh + sMie * phaseMie + sMist * phaseMist;
                        light[c] += scattered * integral * sunT[c] * params.sunColour[c] / n;
                        transfer[c] += (sRay + sMie + sMist) * integral / n;
                    }
                }
            }
            float* cell = &multiScatteringTable[(size_t(a) * scatteringColumns + i) * 4];
            for (int c = 0; c < 3; ++c)
                cell[c] = light[c] / std::max(1.0f - transfer[c], 0.02f);
        }
    }
}

int atmoWorkerCount(unsigned hardwareThreads)
{
    return std::max(1, std::min(int(hardwareThreads), 32));
}

void parallelRows(AtmoModel& model, int directions, int workers)
{
    model.multiScatteringTable.assign(size_t(AtmoModel::scatteringRows) * AtmoModel::scatteringColumns * 4, 0.0f);
    if (model.params.multipleScattering <= 0.0f)
        return;
    const int count = std::clamp(workers, 1, AtmoModel::scatteringRows);
    std::vector<std::thread> threads;
    threads.reserve(size_t(count - 1));
    // Rows whose thread would not start are run here instead: every row is worked out alone,
    // so the table is the same whoever fills it.
    int started = 1;
    try {
        for (; started < count; ++started)
            threads.emplace_back(
                [&model, started, count, directions] { model.multiScatteringRows(started, count, directions); });
    } catch (const std::system_error&) {
    }
    for (int t = started; t < count; ++t)
        model.multiScatteringRows(t, count, directions);
    model.multiScatteringRows(0, count, directions);
    for (std::thread& thread : threads)
        thread.join();
}

void parallelRows(AtmoModel& model, int directions)
{
    parallelRows(model, directions, atmoWorkerCount(std::thread::hardware_concurrency()));
}

} // namespace qv
