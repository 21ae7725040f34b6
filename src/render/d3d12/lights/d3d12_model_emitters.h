#pragma once
// The placed models' emitters as the lamp grid takes them: a key that tells whether a
// model's emitters or its place changed, the sorting of the models into a static set
// (unchanged for long enough, its part of the grid kept) and a moving set (rebuilt every
// frame), and the emitters' rows turned into lamps in the world.

#include "render/d3d12/lights/d3d12_model_lamp_grid.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qv {

// A placed model as its emitters see it: the asset's rows (14 floats an emitter), its
// position, its basis (the model's x, y and z axes in the world, column after column) and
// its scale.
struct EmitterPlacement {
    std::span<const float> rows;
    std::array<double, 3> position{};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
};

inline constexpr uint64_t kEmitterKeyStart = 1469598103934665603ull;
// Folds the bytes into the key, eight at a time, the last piece padded with zeros.
uint64_t hashWords(uint64_t state, const void* bytes, size_t size);
// The emitters' key (0 without rows) and the place's key (0 when the emitters' key is).
uint64_t emitterKey(const EmitterPlacement& model, float leastLuminance);
uint64_t placeKey(const EmitterPlacement& model);

class EmitterSets {
public:
    static constexpr uint32_t firstThreshold = 30;
    static constexpr uint32_t mostThreshold = 7680;
    static constexpr size_t mostThresholds = 64;

    // Sets each slot's class (0 no emitters, 1 static, 2 moving) and gives whether the
    // static set changed.
    bool classify(std::span<const uint64_t> keys, std::span<const uint64_t> places, std::span<uint8_t> classes);

    uint64_t setHash() const { return hash_; }
    uint32_t version() const { return version_; }
    // The frames a model at the place must stand unchanged before it turns static.
    uint32_t threshold(uint64_t place) const;
    size_t thresholds() const { return thresholds_.size(); }

private:
    std::vector<uint64_t> staticKeys_;
    std::vector<uint64_t> staticPlaces_;
    uint64_t hash_ = 0;
    std::vector<std::pair<uint64_t, uint32_t>> pending_;
    std::vector<std::pair<uint64_t, uint32_t>> thresholds_;
    uint32_t version_ = 0;
};

// The emitters of the models of the class asked for (all of them without classes), in the
// world, their reach by their light.
void gatherEmitters(std::span<const EmitterPlacement> models, size_t limit, float leastLuminance,
                    std::vector<GridLamp>& out, std::span<const uint8_t> classes, uint8_t wanted);

} // namespace qv
