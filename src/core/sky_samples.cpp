#include "core/sky_record.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

float headingShare(float heading)
{
    return std::min(std::fabs(heading), 180.0f) / 180.0f;
}

} // namespace

void SkyRecord::bandColourFixed(const Layer& layer, float heading, float glow, uint8_t out[3])
{
    const int w = layer.turns ? int(std::floor(headingShare(heading) * 4096.0f)) : 0;
    const int g = layer.glows ? int(std::floor(glow)) : 0;
    for (int c = 0; c < 3; ++c) {
        const int step = int(std::floor(double(int(layer.awayFromSun[c]) - int(layer.towardSun[c])) * w / 4096.0));
        int v = int(layer.towardSun[c]) + step + g;
        v = v < 1 ? 0 : std::min(v, 255);
        out[c] = uint8_t(v);
    }
}

void SkyRecord::bandColour(const Layer& layer, float heading, float out[3], float glow)
{
    const float t = layer.turns ? headingShare(heading) : 0.0f;
    const float g = layer.glows ? glow : 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float toward = layer.towardSun[c];
        const float v = toward + (float(layer.awayFromSun[c]) - toward) * t + g;
        out[c] = std::clamp(v, 0.0f, 255.0f);
    }
}

int SkyRecord::nodes(float altitude, SkyNode* out) const
{
    bool ringUsable = false;
    int dropped = 0;
    return nodes(altitude, out, ringUsable, dropped);
}

int SkyRecord::nodes(float altitude, SkyNode* out, bool& ringUsable, int& dropped) const
{
    int count = 0;
    dropped = 0;
    ringUsable = false;
    auto add = [&](float elevation, int upper, int lower, float share) {
        if (count < maxNodes)
            out[count++] = SkyNode{elevation, upper, lower, share};
        else
            ++dropped;
    };
    add(90.0f, -1, -1, 0.0f);
    float previous = 90.0f;
    int above = -1;
    bool lastWasRing = false;
    bool anyLayer = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const float d = layer.height - altitude;
        float e;
        bool ring = false;
        if (layer.distance > 0.0f) {
            e = float(std::atan2(double(d), double(layer.distance)) * kDegrees);
        } else if (layer.radius > 0.0f) {
            ring = true;
            if (layer.radius > std::fabs(d)) {
                e = float(std::asin(double(d) / double(layer.radius)) * kDegrees);
                ringUsable = true;
            } else {
                e = d < 0.0f ? -90.0f : 90.0f;
                ringUsable = false;
            }
        } else {
            continue;
        }
        const float m = std::min(previous, e);
        const int index = int(i);
        for (float share : {0.25f, 0.5f, 0.75f})
            add(previous + (m - previous) * share, above, index, share);
        add(m, index, index, 0.0f);
        above = index;
        previous = m;
        lastWasRing = ring;
        anyLayer = true;
    }
    if (anyLayer && !lastWasRing) {
        const int n = int(layers.size());
        add(previous - 1.0f, above, n, 0.25f);
        add(previous - 2.0f, above, n, 0.5f);
        add(previous - 3.0f, above, n, 0.75f);
        add(previous - 4.0f, n, n, 0.0f);
    }
    return count;
}

float SkyRecord::glowShare(const SkyNode& node) const
{
    if (layers.empty())
        return 0.0f;
    const int last = int(layers.size()) - 1;
    auto flag = [&](int index) {
        const int i = index < 0 ? 0 : std::min(index, last);
        return layers[size_t(i)].glows ? 1.0f : 0.0f;
    };
    const float upper = flag(node.upper);
    return upper + (flag(node.lower) - upper) * node.share;
}

void SkyRecord::fitSamples(float altitude, std::vector<SkySample>& out) const
{
    out.clear();
    for (const ZenithSample& entry : zenithAt) {
        SkySample s;
        s.altitude = entry.height;
        s.elevation = 90.0f;
        s.azimuth = 90.0f;
        for (int c = 0; c < 3; ++c)
            s.colour[c] = entry.colour[c];
        s.weight = 1.0f;
        s.node = 0;
        out.push_back(s);
    }

    SkyNode found[maxNodes];
    const int count = nodes(altitude, found);
    auto colourOf = [&](int index, float azimuth, float colour[3]) {
        if (index < 0 || layers.empty()) {
            for (int c = 0; c < 3; ++c)
                colour[c] = zenith[c];
            return;
        }
        const size_t i = size_t(std::min(index, int(layers.size()) - 1));
        bandColour(layers[i], azimuth, colour, 0.0f);
    };
    for (int i = 0; i < count; ++i) {
        const SkyNode& node = found[i];
        for (float azimuth : {0.0f, 5.0f, 10.0f, 20.0f, 30.0f, 45.0f, 90.0f, 135.0f, 180.0f}) {
            float upper[3];
            float lower[3];
            colourOf(node.upper, azimuth, upper);
            colourOf(node.lower, azimuth, lower);
            SkySample s;
            s.altitude = altitude;
            s.elevation = node.elevation;
            s.azimuth = azimuth;
            for (int c = 0; c < 3; ++c)
                s.colour[c] = upper[c] + (lower[c] - upper[c]) * node.share;
            s.weight = i == 0 ? 0.5f : (node.upper != node.lower ? 0.15f : 1.0f);
            s.node = i;
            out.push_back(s);
        }
    }

    if (altitude <= 0.0f)
        return;
    const float mpu = metresPerUnit > 0.0f ? metresPerUnit : 0.2f;
    for (const HazeSample& haze : hazeAt) {
        if (haze.distance <= 0.0f)
            continue;
        SkySample s;
        s.altitude = altitude;
        s.elevation = -float(std::atan2(double(altitude), double(haze.distance)) * kDegrees);
        s.azimuth = 90.0f;
        const float opacity = std::clamp(haze.opacity, 0.0f, 1.0f);
        for (float& c : s.colour)
            c = opacity;
        s.weight = haze.weight > 0.0f ? haze.weight : 1.0f;
        s.node = -1;
        s.distance = std::sqrt(haze.distance * haze.distance + altitude * altitude) * mpu;
        out.push_back(s);
    }
}

} // namespace qv
