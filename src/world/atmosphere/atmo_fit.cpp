#include "world/atmosphere/atmo_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

constexpr float kDefaultMetresPerUnit = 0.2f;
constexpr float kSunWeight = 0.5f;
constexpr double kStep = 0.001;
constexpr int kMaxIterations = 80;
constexpr int kAttempts = 8;
constexpr int kSolves = 4;

struct Bounds {
    std::array<double, kAtmoFitParameters> start{};
    std::array<double, kAtmoFitParameters> low{};
    std::array<double, kAtmoFitParameters> high{};
};

Bounds fitBounds(bool sunDrawn)
{
    Bounds b;
    const double asym = 0.98;
    auto set = [&](int i, double start, double low, double high) {
        b.start[size_t(i)] = start;
        b.low[size_t(i)] = low;
        b.high[size_t(i)] = high;
    };
    set(0, std::log(1.0), std::log(0.05), std::log(20.0));
    set(1, std::log(8000.0), std::log(1500.0), std::log(30000.0));
    set(2, std::log(20.0), std::log(0.05), std::log(200.0));
    set(3, std::log(600.0), std::log(60.0), std::log(8000.0));
    set(4, std::atanh(0.7 / asym), std::atanh(0.3 / asym), std::atanh(0.95 / asym));
    set(5, std::log(1.0), -12.0, std::log(2.5));
    set(6, std::log(30.0), std::log(0.5), std::log(1000.0));
    for (int c = 7; c < 10; ++c)
        set(c, std::log(0.02), std::log(1e-5), std::log(2.0));
    set(10, 5.0, sunDrawn ? -2.0 : -20.0, 70.0);
    for (size_t i = 0; i < b.start.size(); ++i)
        b.start[i] = std::clamp(b.start[i], b.low[i], b.high[i]);
    return b;
}

// Gaussian elimination with partial pivoting; columns whose pivot is negligible are passed
// over and leave their unknown at 0.
void solveSystem(std::vector<double> m, std::vector<double> rhs, int n, std::vector<double>& x)
{
    int row = 0;
    std::vector<int> columnRow(size_t(n), -1);
    for (int col = 0; col < n && row < n; ++col) {
        int best = row;
        for (int r = row + 1; r < n; ++r)
            if (std::fabs(m[size_t(r * n + col)]) > std::fabs(m[size_t(best * n + col)]))
                best = r;
        if (std::fabs(m[size_t(best * n + col)]) < 1e-18)
            continue;
        if (best != row) {
            for (int k = 0; k < n; ++k)
                std::swap(m[size_t(best * n + k)], m[size_t(row * n + k)]);
            std::swap(rhs[size_t(best)], rhs[size_t(row)]);
        }
        for (int r = row + 1; r < n; ++r) {
            const double f = m[size_t(r * n + col)] / m[size_t(row * n + col)];
            if (f == 0.0)
                continue;
            for (int k = col; k < n; ++k)
                m[size_t(r * n + k)] -= f * m[size_t(row * n + k)];
            rhs[size_t(r)] -= f * rhs[size_t(row)];
        }
        columnRow[size_t(col)] = row;
        ++row;
    }
    x.assign(size_t(n), 0.0);
    for (int col = n - 1; col >= 0; --col) {
        const int r = columnRow[size_t(col)];
        if (r < 0)
            continue;
        const double diagonal = m[size_t(r * n + col)];
        if (std::fabs(diagonal) < 1e-18)
            continue;
        double sum = rhs[size_t(r)];
        for (int k = col + 1; k < n; ++k)
            sum -= m[size_t(r * n + k)] * x[size_t(k)];
        x[size_t(col)] = sum / diagonal;
    }
}

} // namespace

AtmoParams fitParamsToAtmo(const double* p, int count)
{
    AtmoParams params;
    params.rayleighScale = float(std::exp(p[0]));
    params.rayleighHeight = float(std::exp(p[1]));
    params.mieScale = float(std::exp(p[2]));
    params.mieHeight = float(std::exp(p[3]));
    params.mieAsymmetry = float(0.98 * std::tanh(p[4]));
    params.ozoneScale = float(std::exp(p[5]));
    params.radianceExposure = float(std::exp(p[6]));
    for (int c = 0; c < 3; ++c)
        params.ambient[c] = float(std::exp(p[7 + c]));
    if (count > 10)
        params.sunElevation = float(p[10]);
    return params;
}

Rgb sunPathTransmittance(const AtmoModel& model, float altitude, int steps)
{
    const float origin[3] = {0.0f, model.params.planetRadius + std::max(altitude, 1.0f), 0.0f};
    Rgb depth;
    model.opticalDepth(origin, model.sunDirection, steps, depth);
    return {std::exp(-depth[0]), std::exp(-depth[1]), std::exp(-depth[2])};
}

double fitResiduals(const AtmoModel& model, const std::vector<SkySample>& samples, float metresPerUnit,
                    const Rgb* sunColour, float sunWeight, std::vector<double>* residuals, const double* p,
                    const double* prior, int count)
{
    if (residuals)
        residuals->clear();
    double cost = 0.0;
    auto add = [&](double r) {
        cost += r * r;
        if (residuals)
            residuals->push_back(r);
    };
    Rgb radiance;
    Rgb transmittance;
    for (const SkySample& sample : samples) {
        if (sample.weight <= 0.0f) {
            add(0.0);
            add(0.0);
            add(0.0);
            continue;
        }
        const float altitude = metresPerUnit * sample.altitude;
        Rgb levels;
        float k = 1.0f;
        if (sample.node < 0) {
            model.skyRadiance(altitude, sample.elevation, sample.azimuth, sample.distance, 16, 12, radiance,
                              transmittance);
            for (int c = 0; c < 3; ++c)
                levels[c] = 255.0f * (1.0f - transmittance[c]);
            k = 255.0f;
        } else {
            model.skyRadiance(altitude, sample.elevation, sample.azimuth, 0.0f, 24, 12, radiance, transmittance);
            levels = model.displayLevels(radiance);
        }
        const double w = std::sqrt(double(sample.weight));
        for (int c = 0; c < 3; ++c)
            add(w * (double(levels[c]) - double(k * sample.colour[c])));
    }
    if (sunColour) {
        const float altitude = samples.empty() ? 1.0f : std::max(metresPerUnit * samples.front().altitude, 1.0f);
        const Rgb t = sunPathTransmittance(model, altitude, 24);
        const float m = std::max({t[0], t[1], t[2], 1e-6f});
        for (int c = 0; c < 3; ++c)
            add((double(t[c] / m) - double((*sunColour)[c])) * 255.0 * double(sunWeight));
    }
    for (int i = 0; i < count; ++i) {
        const double scale = i == 10 ? 10.0 : 1.0;
        add((p[i] - prior[i]) / scale * 255.0 * 0.03);
    }
    return cost;
}

void fitAtmosphereSamples(AtmoFit& fit, float sunElevation, bool sunGiven, bool sunDrawn)
{
    if (fit.samples.size() < 4) {
        fit.why = "the record yields too few samples to fit";
        return;
    }
    const int n = sunGiven ? kAtmoFitParameters - 1 : kAtmoFitParameters;
    const Bounds bounds = fitBounds(sunDrawn);
    const Rgb* sun = fit.hasSunColour ? &fit.sunColour : nullptr;
    const float mpu = fit.metresPerUnit;

    std::vector<double> p(bounds.start.begin(), bounds.start.begin() + n);
    const std::vector<double> prior = p;
    auto paramsOf = [&](const std::vector<double>& v) {
        AtmoParams params = fitParamsToAtmo(v.data(), n);
        if (sunGiven)
            params.sunElevation = sunElevation;
        return params;
    };
    auto evaluate = [&](const std::vector<double>& v, std::vector<double>* r) {
        const AtmoModel model(paramsOf(v));
        return fitResiduals(model, fit.samples, mpu, sun, kSunWeight, r, v.data(), prior.data(), n);
    };

    std::vector<double> residuals;
    double cost = evaluate(p, &residuals);
    std::vector<double> best = p;
    double lambda = 0.01;
    int iterations = 0;
    const size_t rows = residuals.size();
    std::vector<double> jacobian(rows * size_t(n));
    std::vector<double> up;
    std::vector<double> down;
    bool running = true;
    while (running) {
        for (int k = 0; k < n; ++k) {
            std::vector<double> q = p;
            q[size_t(k)] = p[size_t(k)] + kStep;
            evaluate(q, &up);
            q[size_t(k)] = p[size_t(k)] - kStep;
            evaluate(q, &down);
            for (size_t i = 0; i < rows; ++i)
                jacobian[i * size_t(n) + size_t(k)] = (up[i] - down[i]) / (2.0 * kStep);
        }
        std::vector<double> gradient(size_t(n), 0.0);
        std::vector<double> normal(size_t(n * n), 0.0);
        for (size_t i = 0; i < rows; ++i) {
            const double* row = &jacobian[i * size_t(n)];
            for (int a = 0; a < n; ++a) {
                gradient[size_t(a)] += row[a] * residuals[i];
                for (int b = 0; b < n; ++b)
                    normal[size_t(a * n + b)] += row[a] * row[b];
            }
        }

        bool accepted = false;
        bool converged = false;
        for (int attempt = 0; attempt < kAttempts && !accepted; ++attempt) {
            std::vector<bool> held(size_t(n), false);
            std::vector<double> delta;
            for (int solve = 0; solve < kSolves; ++solve) {
                std::vector<double> m = normal;
                std::vector<double> rhs(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k) {
                    m[size_t(k * n + k)] = normal[size_t(k * n + k)] * (1.0 + lambda) + 1e-9;
                    rhs[size_t(k)] = -gradient[size_t(k)];
                }
                for (int k = 0; k < n; ++k) {
                    if (!held[size_t(k)])
                        continue;
                    for (int j = 0; j < n; ++j) {
                        m[size_t(k * n + j)] = 0.0;
                        m[size_t(j * n + k)] = 0.0;
                    }
                    m[size_t(k * n + k)] = 1.0;
                    rhs[size_t(k)] = 0.0;
                }
                solveSystem(m, rhs, n, delta);
                bool newlyHeld = false;
                for (int k = 0; k < n; ++k) {
                    if (held[size_t(k)])
                        continue;
                    const double v = p[size_t(k)];
                    const double d = delta[size_t(k)];
                    if ((v >= bounds.high[size_t(k)] - 1e-12 && d > 0.0) ||
                        (v <= bounds.low[size_t(k)] + 1e-12 && d < 0.0)) {
                        held[size_t(k)] = true;
                        newlyHeld = true;
                    }
                }
                if (!newlyHeld)
                    break;
            }
            std::vector<double> trial(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                trial[size_t(k)] = std::clamp(p[size_t(k)] + delta[size_t(k)], bounds.low[size_t(k)],
                                              bounds.high[size_t(k)]);
            std::vector<double> trialResiduals;
            const double trialCost = evaluate(trial, &trialResiduals);
            if (trialCost < cost) {
                p = trial;
                residuals = std::move(trialResiduals);
                best = p;
                lambda = std::max(0.3 * lambda, 1e-6);
                converged = (cost - trialCost) / std::max(cost, 1e-9) < 1e-5 && lambda < 0.001;
                cost = trialCost;
                accepted = true;
            } else {
                lambda *= 4.0;
            }
        }
        if (!accepted || converged || lambda > 1e6)
            break;
        if (++iterations >= kMaxIterations)
            running = false;
    }

    fit.iterations = iterations;
    fit.params = paramsOf(best);
    fit.ok = true;
    const AtmoModel model(fit.params);
    model.sampleLevels(fit.samples, mpu, fit.modelLevels);
    double sum = 0.0;
    int counted = 0;
    float worst = 0.0f;
    for (size_t i = 0; i < fit.samples.size(); ++i) {
        const SkySample& sample = fit.samples[i];
        if (sample.weight <= 0.0f)
            continue;
        const float k = sample.node < 0 ? 255.0f : 1.0f;
        for (int c = 0; c < 3; ++c) {
            const float diff = std::fabs(fit.modelLevels[i][size_t(c)] - k * sample.colour[c]);
            sum += diff;
            worst = std::max(worst, diff);
        }
        ++counted;
    }
    fit.residualWorst = worst;
    fit.residualMean = counted > 0 ? float(sum / (3.0 * counted)) : 0.0f;
    fit.sunTransmittance = sunPathTransmittance(model, fit.altitudeUnits * mpu, 24);
}

AtmoFit fitAtmosphere(const SkyRecord& record, float altitudeUnits, float sunElevation, bool sunGiven,
                      float metresPerUnit, const std::optional<Rgb>& sunColour)
{
    AtmoFit fit;
    if (sunColour) {
        fit.sunColour = *sunColour;
        fit.hasSunColour = true;
    }
    fit.altitudeUnits = altitudeUnits;
    fit.metresPerUnit = metresPerUnit > 0.0f ? metresPerUnit : kDefaultMetresPerUnit;
    fit.recordHash = record.hash;
    fit.sunFitted = !sunGiven;
    record.fitSamples(altitudeUnits, fit.samples);
    fitAtmosphereSamples(fit, sunElevation, sunGiven, record.sunDrawn);
    return fit;
}

} // namespace qv
