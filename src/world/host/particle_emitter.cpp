#include "world/host/particle_emitter.h"

#include "world/bodies/pose_maths.h"

#include <algorithm>

namespace qv {

float particleRandom(uint64_t seed, uint32_t k)
{
    // The first steps of MurmurHash3's 64-bit finaliser; its top 24 bits.
    uint64_t z = seed + k;
    z ^= z >> 33;
    z *= 0xff51afd7ed558ccdull;
    z ^= z >> 33;
    z *= 0xc4ceb9fe1a85ec53ull;
    return float(z >> 40) * (1.0f / 16777216.0f);
}

namespace {

// Life, size, drift across the direction and phase from the seed.
Particle drawParticle(const ParticleEmitter::Range& range, const std::array<float, 3>& direction, uint64_t seed)
{
    Particle p;
    p.life = range.lifeLow + particleRandom(seed, 0) * (range.lifeHigh - range.lifeLow);
    p.size = std::max(0.001f, range.sizeLow + particleRandom(seed, 1) * (range.sizeHigh - range.sizeLow));
    std::array<float, 3> b1, b2;
    orthonormalBasis(direction, b1, b2);
    const float across1 = (2.0f * particleRandom(seed, 2) - 1.0f) * range.spread;
    const float across2 = (2.0f * particleRandom(seed, 3) - 1.0f) * range.spread;
    for (size_t i = 0; i < 3; ++i)
        p.drift[i] = b2[i] * across2 + b1[i] * across1;
    p.phase = particleRandom(seed, 4) * 64.0f;
    p.direction = direction;
    return p;
}

} // namespace

void ParticleEmitter::emitSpaced(uint64_t key, const std::array<double, 3>& place, double time, double distance,
                                 float strength)
{
    lastSpacedPlace = place;
    const uint64_t seed = uint64_t(particleCount++) * 0xd1b54a32d192ed03ull - key * 0x61c8864680b583ebull;
    Particle p = drawParticle(spaced, direction, seed);
    p.place = place;
    p.time = time;
    p.distance = distance;
    p.strength = strength;
    p.kind = 0;
    particles.push_back(p);
}

void ParticleEmitter::emitTimed(uint64_t key, const std::array<double, 3>& place, double time, double distance,
                                float strength)
{
    const uint64_t seed = uint64_t(particleCount++) * 0x9e3779b97f4a7c15ull - key * 0x3d4d51c2d82b14b1ull;
    Particle p = drawParticle(timed, direction, seed);
    for (size_t i = 0; i < 3; ++i) {
        p.place[i] = place[i] + double(direction[i]) * lead;
        p.drift[i] += direction[i] * (2.0f * particleRandom(seed, 5) - 1.0f) * timed.spread * 0.2f;
    }
    p.time = time;
    p.distance = distance - lead;
    p.strength = strength;
    p.kind = 1;
    particles.push_back(p);
}

} // namespace qv
