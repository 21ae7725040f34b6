#include "app/startup/trail_particles.h"

#include <algorithm>

namespace qv {

void TrailParticles::puff(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
                          double pathDistance, float intensity)
{
    const AircraftDescription::Motor::WorldParams& p = trail.params;
    ParticleEmitter emitter;
    emitter.particleCount = trail.spawned;
    emitter.spaced = {p.puffLife[0], p.puffLife[1], p.puffSize[0], p.puffSize[1], 0.0f};
    std::copy_n(trail.axis, 3, emitter.direction.begin());
    emitter.emitSpaced(trail.key, {position[0], position[1], position[2]}, time, pathDistance,
                       std::min(intensity, 1.0f));
    layParticle(trail, emitter);
}

void TrailParticles::wisp(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
                          double pathDistance, float intensity)
{
    const AircraftDescription::Motor::WorldParams& p = trail.params;
    ParticleEmitter emitter;
    emitter.particleCount = trail.spawned;
    emitter.timed = {p.wispLife[0], p.wispLife[1], p.wispSize[0], p.wispSize[1], 0.0f};
    std::copy_n(trail.axis, 3, emitter.direction.begin());
    emitter.emitTimed(trail.key, {position[0], position[1], position[2]}, time, pathDistance,
                      std::min(intensity, 1.0f));
    layParticle(trail, emitter);
}

void TrailParticles::layParticle(Trail& trail, const ParticleEmitter& emitter)
{
    trail.spawned = emitter.particleCount;
    for (const Particle& particle : emitter.particles) {
        TrailParticle& laid = trail.particles.emplace_back();
        laid.birth = particle.time;
        laid.life = particle.life;
        laid.size = particle.size;
        laid.kind = uint8_t(particle.kind);
        std::copy(particle.place.begin(), particle.place.end(), laid.position);
        laid.pathDistance = particle.distance;
    }
}

} // namespace qv
