#include "render/d3d12/lights/d3d12_model_emitters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

uint64_t mixKey(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 11400714819323198485ull;
    return h ^ (h >> 29);
}

uint64_t foldPlace(uint64_t h, const EmitterPlacement& model)
{
    h = hashWords(h, model.position.data(), sizeof model.position);
    return hashWords(h, model.basis.data(), sizeof model.basis);
}

} // namespace

uint64_t hashWords(uint64_t state, const void* bytes, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t at = 0; at < size; at += 8) {
        uint8_t piece[8] = {};
        std::memcpy(piece, p + at, std::min<size_t>(8, size - at));
        uint64_t word = 0;
        for (size_t k = 0; k < 8; ++k)
            word |= uint64_t(piece[k]) << (8 * k);
        state = mixKey(state, word);
    }
    return state;
}

uint64_t emitterKey(const EmitterPlacement& model, float leastLuminance)
{
    if (model.rows.empty())
        return 0;
    uint64_t h = mixKey(kEmitterKeyStart, model.rows.size());
    h = hashWords(h, model.rows.data(), model.rows.size_bytes());
    h = foldPlace(h, model);
    h = mixKey(h, std::bit_cast<uint32_t>(model.scale));
    h = mixKey(h, std::bit_cast<uint32_t>(leastLuminance));
    return h | 1;
}

uint64_t placeKey(const EmitterPlacement& model)
{
    uint64_t h = foldPlace(kEmitterKeyStart, model);
    return mixKey(h, std::bit_cast<uint32_t>(model.scale)) | 1;
}

uint32_t EmitterSets::threshold(uint64_t place) const
{
    for (const auto& [key, frames] : thresholds_)
        if (key == place)
            return frames;
    return firstThreshold;
}

bool EmitterSets::classify(std::span<const uint64_t> keys, std::span<const uint64_t> places, std::span<uint8_t> classes)
{
    const size_t n = std::min({keys.size(), places.size(), classes.size()});
    std::vector<bool> matched(staticKeys_.size(), false);
    for (size_t i = 0; i < n; ++i) {
        classes[i] = keys[i] != 0 ? 2 : 0;
        if (keys[i] == 0)
            continue;
        for (size_t k = 0; k < staticKeys_.size(); ++k)
            if (!matched[k] && staticKeys_[k] == keys[i]) {
                matched[k] = true;
                classes[i] = 1;
                break;
            }
    }
    const bool oldHolds = std::all_of(matched.begin(), matched.end(), [](bool m) { return m; });
    std::vector<uint32_t> seen(n, 0);
    bool promotion = false;
    for (size_t i = 0; i < n; ++i) {
        if (classes[i] != 2)
            continue;
        seen[i] = 1;
        for (auto& [key, count] : pending_)
            if (key == keys[i] && count > 0) {
                seen[i] = count + 1;
                count = 0;
                break;
            }
        promotion = promotion || seen[i] >= threshold(places[i]);
    }
    bool changed = false;
    if (!(oldHolds && !promotion && !staticKeys_.empty())) {
        if (!oldHolds)
            for (size_t i = 0; i < n; ++i) {
                if (classes[i] != 2 || seen[i] != 1 ||
                    std::find(staticPlaces_.begin(), staticPlaces_.end(), places[i]) == staticPlaces_.end())
                    continue;
                // A model that changed where it stood waits twice as long before it is static again.
                bool found = false;
                uint32_t raised = 60;
                for (const auto& [key, frames] : thresholds_)
                    if (key == places[i]) {
                        raised = std::min(frames * 2, mostThreshold);
                        found = true;
                        break;
                    }
                for (auto& [key, frames] : thresholds_)
                    if (key == places[i])
                        frames = raised;
                if (!found) {
                    if (thresholds_.size() >= mostThresholds)
                        thresholds_.erase(thresholds_.begin());
                    thresholds_.emplace_back(places[i], 60);
                }
            }
        const bool wasEmpty = staticKeys_.empty();
        std::vector<uint64_t> newKeys, newPlaces;
        for (size_t i = 0; i < n; ++i) {
            if (classes[i] == 2 && (wasEmpty || seen[i] >= threshold(places[i])))
                classes[i] = 1;
            if (classes[i] == 1) {
                newKeys.push_back(keys[i]);
                newPlaces.push_back(places[i]);
            }
        }
        changed = newKeys != staticKeys_ || version_ == 0;
        staticKeys_ = std::move(newKeys);
        staticPlaces_ = std::move(newPlaces);
        if (staticKeys_.empty())
            thresholds_.clear();
        hash_ = staticKeys_.empty()
                    ? 0
                    : hashWords(kEmitterKeyStart, staticKeys_.data(), staticKeys_.size() * sizeof(uint64_t)) | 1;
        if (changed)
            version_++;
    }
    pending_.clear();
    for (size_t i = 0; i < n; ++i)
        if (classes[i] == 2)
            pending_.emplace_back(keys[i], seen[i]);
    return changed;
}

void gatherEmitters(std::span<const EmitterPlacement> models, size_t limit, float leastLuminance,
                    std::vector<GridLamp>& out, std::span<const uint8_t> classes, uint8_t wanted)
{
    out.clear();
    const float least = leastLuminance > 0 ? leastLuminance : 1.0f / 256.0f;
    const float divisor = least * 0.18f;
    for (size_t i = 0; i < models.size() && i < limit; ++i) {
        const EmitterPlacement& m = models[i];
        if (m.rows.size() < 14 || (!classes.empty() && (i >= classes.size() || classes[i] != wanted)))
            continue;
        const std::array<float, 9>& b = m.basis;
        const auto turn = [&b](const float* v) {
            return std::array<float, 3>{b[0] * v[0] + b[3] * v[1] + b[6] * v[2],
                                        b[1] * v[0] + b[4] * v[1] + b[7] * v[2],
                                        b[2] * v[0] + b[5] * v[1] + b[8] * v[2]};
        };
        for (size_t at = 0; at + 14 <= m.rows.size(); at += 14) {
            const float* row = &m.rows[at];
            GridLamp e;
            const std::array<float, 3> offset = turn(row);
            for (size_t k = 0; k < 3; ++k)
                e.position[k] = m.position[k] + double(m.scale) * offset[k];
            e.colour = {row[3], row[4], row[5]};
            e.facing = turn(row + 6);
            e.radius = row[9];
            e.along = turn(row + 10);
            e.halfHeight = row[13];
            const float luminance = std::max(0.0f, 0.2126f * row[3] + 0.7152f * row[4] + 0.0722f * row[5]);
            e.reach = m.scale * std::clamp(std::sqrt(luminance / divisor), 2.0f, 300.0f);
            e.kind = 1.0f;
            e.profile = -1;
            e.profileUp = 1.0f;
            out.push_back(e);
        }
    }
}

} // namespace qv
