#include "app/startup/trail_particles.h"

#include "world/host/particle_emitter.h"

#include <algorithm>
#include <array>

namespace qv {

void TrailParticles::puff(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
                          double pathDistance, float intensity)
{
    spawn(trail, false, trail.params.puffLife, trail.params.puffSize, position, time, pathDistance, intensity);
}

void TrailParticles::wisp(Trail& trail, const AircraftDescription::Motor*, const double position[3], double time,
                          double pathDistance, float intensity)
{
    spawn(trail, true, trail.params.wispLife, trail.params.wispSize, position, time, pathDistance, intensity);
}

void TrailParticles::spawn(Trail& trail, bool timed, const float life[2], const float size[2], const double position[3],
                           double time, double pathDistance, float intensity)
{
    ParticleEmitter emitter;
    emitter.particleCount = trail.spawned;
    (timed ? emitter.timed : emitter.spaced) = {life[0], life[1], size[0], size[1], 0.0f};
    std::copy_n(trail.axis, 3, emitter.direction.begin());
    const std::array<double, 3> place = {position[0], position[1], position[2]};
    if (timed)
        emitter.emitTimed(trail.key, place, time, pathDistance, std::min(intensity, 1.0f));
    else
        emitter.emitSpaced(trail.key, place, time, pathDistance, std::min(intensity, 1.0f));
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
