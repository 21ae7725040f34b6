#include "render/scene/model_emitters.h"

#include "render/scene/placement_pose.h"

#include <algorithm>

namespace qv {

void EmitterOutput::clear()
{
    trails.clear();
    glows.clear();
    flashes.clear();
    lamps.clear();
}

void flamesOfGlows(const std::vector<EmitterGlow>& glows, std::vector<EffectFlame>& flames)
{
    flames.clear();
    for (const EmitterGlow& glow : glows) {
        EffectFlame& flame = flames.emplace_back();
        std::copy_n(glow.position, 3, flame.position);
        std::copy_n(glow.direction, 3, flame.axis);
        flame.radius = glow.radius;
        flame.length = glow.size;
        std::copy_n(glow.colour, 3, flame.colour);
        flame.intensity = 1.0f;
    }
}

bool runEmitters(const ModelPose& pose, const std::string& package, const std::vector<ModelEmitter>& emitters,
                 uint64_t key, double age, EmitterOutput& out)
{
    bool lit = false;
    const float* r = pose.rotation; // columns: the model's axes in the world
    for (const ModelEmitter& emitter : emitters) {
        double position[3];
        float direction[3];
        for (int i = 0; i < 3; ++i) {
            position[i] = pose.position[i];
            direction[i] = 0.0f;
            for (int k = 0; k < 3; ++k) {
                position[i] += double(r[3 * k + i]) * double(emitter.place[k]) * double(pose.scale);
                direction[i] += r[3 * k + i] * emitter.direction[k];
            }
        }
        if (emitter.smoke) {
            TrailAsk& trail = out.trails.emplace_back();
            trail.key = key | emitter.index;
            std::copy_n(position, 3, trail.position);
            std::copy_n(direction, 3, trail.direction);
            trail.strength = emitter.strength;
            trail.package = package;
            trail.emitter = emitter.index;
            trail.unitsPerMetre = pose.scale;
            if (emitter.strength > 0.0f && emitter.glowSize > 0.0f) {
                EmitterGlow& glow = out.glows.emplace_back();
                std::copy_n(position, 3, glow.position);
                std::copy_n(direction, 3, glow.direction);
                for (int c = 0; c < 3; ++c)
                    glow.colour[c] = emitter.glow[c] * emitter.strength;
                glow.size = emitter.glowSize * emitter.strength * pose.scale;
                glow.radius = emitter.glowRadius * pose.scale;
            }
        }
        if (!(emitter.intensity > 0.0f) || !(emitter.strength > 0.0f))
            continue;
        lit = true;
        // A light that has just come on flashes over its flash time.
        if (emitter.glowSize > 0.0f && age < double(emitter.flashTime) && out.flashes.size() < flashLimit) {
            EmitterFlash& flash = out.flashes.emplace_back();
            std::copy_n(position, 3, flash.position);
            const float share = float(1.0 - age / double(emitter.flashTime)) * emitter.strength;
            for (int c = 0; c < 3; ++c)
                flash.colour[c] = emitter.light[c] * share;
            flash.size = emitter.glowSize * pose.scale;
        }
        EmitterLamp& lamp = out.lamps.emplace_back();
        std::copy_n(position, 3, lamp.position);
        std::copy_n(direction, 3, lamp.direction);
        lamp.intensity = emitter.intensity * pose.scale;
        std::copy_n(emitter.light, 3, lamp.light);
        lamp.strength = emitter.strength;
        lamp.reach = emitter.reach * pose.scale;
    }
    return lit;
}

} // namespace qv
