#pragma once

// The smoke that models leave in the world, as the trail shader draws it: each smoking
// model's emitter holds the puffs and wisps it laid and the points of its ribbon; once a
// frame every emitter's state becomes GPU records, one a puff or wisp and one a ribbon
// segment. A puff's place, size and optical depth follow from its age; nearby smoke is
// counted along the trail so the shader can shade a crowd as one; the frame's lamps light
// the puffs.

#include "render/model_pass/trail_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct SmokePuff {
    double start[3] = {};
    double birth = 0.0;
    double along = 0.0; // the distance along the trail where it was laid
    float life = 1.0f;
    float size = 1.0f;
    float velocity[3] = {}; // world units a second
    float axis[3] = {};     // the trail's direction where it was laid
    float seed = 0.0f;
    float strength = 1.0f;
    uint32_t kind = 0; // 0 a puff, otherwise a wisp
};

struct SmokeRibbonPoint {
    double place[3] = {};
    double time = 0.0;
    double distance = 0.0; // the trail's length laid up to the point
    double along = 0.0;
    float strength = 1.0f;
};

// A light that lights smoke: its place, colour and reach in world units.
struct SmokeLamp {
    double place[3] = {};
    float colour[3] = {};
    float radius = 0.0f;
};

// A live puff at a moment: its index among the emitter's puffs, along, place, radius,
// optical depth, how far it drifted and how much it is stretched along the trail.
struct PuffPlace {
    size_t index = 0;
    double along = 0.0;
    double place[3] = {};
    float radius = 0.0f;
    float opticalDepth = 0.0f;
    float drifted = 0.0f;
    float stretch = 1.0f;
};

struct PuffLook {
    bool visible = false;
    float size = 0.0f;
    float opticalDepth = 0.0f;
};

struct SmokeEmitter {
    struct FlameStep {
        float age = 0.0f;
        float value = 0.0f;
    };

    PuffLook puffLook(const SmokePuff& puff, double age) const;
    void puffsAt(double clock, std::vector<PuffPlace>& out) const;
    // The ring's point k, 0 the oldest.
    const SmokeRibbonPoint& ringPoint(size_t k) const { return ring[(ringHead + k) % ring.size()]; }

    float spacing = 0.0f;
    float puffSize = 1.0f;
    float puffOpacity = 1.0f;
    float drag = 0.0f;
    float wispSize = 1.0f;
    float wispOpacity = 1.0f;
    float ribbonWidth = 0.0f;
    float ribbonLife = 0.0f;
    float ribbonOpacity = 0.0f;
    uint8_t flame = 0;
    float flameColour[3] = {};
    std::array<FlameStep, 8> flameTable{};
    uint32_t flameSteps = 0;
    float metreScale = 1.0f;
    std::vector<SmokePuff> puffs;
    // The ribbon's points as a ring: ringHead the oldest, ringCount of them, newest last.
    std::vector<SmokeRibbonPoint> ring;
    size_t ringHead = 0;
    size_t ringCount = 0;
    uint8_t emitting = 0;
    // While emitting, the newest ribbon point: the emitter's place, its along and strength.
    double head[3] = {};
    double headAlong = 0.0;
    float headStrength = 1.0f;
};

// A trail kept across frames: the key its emitter feeds it under and what it holds.
struct SmokeTrail {
    uint64_t key = 0;
    SmokeEmitter emitter;
};

// How many particles of the kind (0 puffs, 1 wisps) the trails hold, over every trail.
size_t countTrailParticles(const std::vector<SmokeTrail>& trails, uint32_t kind);

// Crowd density and radius of one puff or ribbon point.
struct Crowd {
    float density = 0.0f;
    float radius = 0.0f;
};

// The crowding of one emitter's puffs and ribbon points (oldest first) along the trail.
void trailCrowding(const std::vector<PuffPlace>& puffs, const std::vector<SmokeRibbonPoint>& ribbon,
                   std::vector<Crowd>& puffCrowds, std::vector<Crowd>& ribbonCrowds);

constexpr size_t puffRecordCap = 32768;
constexpr size_t ribbonRecordCap = 8192;

// Fills the frame's puff and ribbon records (places relative to origin) from every
// emitter at the clock, within the caps; leftOut counts what the caps kept out. Without a
// ribbon list no ribbon is made.
void trailDrawLists(const std::vector<SmokeEmitter>& emitters, double clock, const double origin[3],
                    const std::vector<SmokeLamp>& lamps, std::vector<TrailRecord>& puffs, size_t puffCap,
                    std::vector<TrailRecord>* ribbons, size_t ribbonCap, uint32_t& leftOut);

} // namespace qv
