#pragma once

// An emitter a model package places on a node, as far as spawning goes: each particle's
// life, size, drift and phase are drawn from the emitter's key and the count of particles it
// has spawned, so one sequence of spawns always gives the same particles.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct Particle {
    std::array<double, 3> place = {};
    double time = 0.0;
    // How far the emitter had travelled when it spawned.
    double distance = 0.0;
    float size = 0.001f;
    float life = 0.0f;
    std::array<float, 3> drift = {};
    std::array<float, 3> direction = {};
    // In [0, 64).
    float phase = 0.0f;
    float strength = 0.0f;
    // 0 spawned by distance, 1 by time.
    uint32_t kind = 0;
};

struct ParticleEmitter {
    struct Range {
        float lifeLow = 0.0f, lifeHigh = 0.0f;
        float sizeLow = 0.0f, sizeHigh = 0.0f;
        float spread = 0.0f;
    };
    Range spaced;
    Range timed;
    // How far ahead along the direction a timed particle starts.
    float lead = 0.0f;
    std::array<float, 3> direction = {0.0f, 0.0f, 1.0f};
    std::array<double, 3> lastSpacedPlace = {};
    uint32_t particleCount = 0;
    std::vector<Particle> particles;

    // A particle where the emitter has travelled its spacing.
    void emitSpaced(uint64_t key, const std::array<double, 3>& place, double time, double distance, float strength);
    // A particle at the emitter's rate, a lead ahead of its place.
    void emitTimed(uint64_t key, const std::array<double, 3>& place, double time, double distance, float strength);
};

// The k-th number in [0, 1) of the sequence seeded by g.
float particleRandom(uint64_t seed, uint32_t k);

} // namespace qv
