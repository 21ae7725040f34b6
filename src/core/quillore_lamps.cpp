// A car's lamps from the game's lamp records, for the main view and the mirror's, and the
// effect some cars carry of their own.

#include <algorithm>
#include <cstring>

#include "core/car_lamps.h"
#include "core/car_record.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {

bool QuilloreModule::carLamps(const Bus& console, int16_t lampIndex, uint16_t headSwitch, BodyControls& list,
                              bool mirrorView) const
{
    if (lamps.state == 0 || (mirrorView && lamps.mirror == 0))
        return false;
    int32_t base = 0;
    uint32_t night = 0;
    if ((!mirrorView && !console.copyOut(lamps.indexBase, &base, 4)) || !console.copyOut(lamps.night, &night, 4))
        return false;
    const int32_t index = lampIndex + base;
    if (index < 0 || index > 63)
        return false;
    const uint32_t record = lamps.state + uint32_t(index) * lamps.record + (mirrorView ? lamps.mirror : 0);
    int32_t tail = 0;
    int32_t brake = 0;
    if (!console.copyOut(record + lamps.tail, &tail, 4) || !console.copyOut(record + lamps.brake, &brake, 4))
        return false;
    lampList(headSwitch, night, tail, brake, list);
    if (lamps.flare != 0 && lamps.ring != 0) {
        int32_t flare = 0;
        int32_t ring = 0;
        uint32_t ringIndex = 0;
        int16_t cue = 0;
        if (console.copyOut(record + lamps.flare, &flare, 4) && console.copyOut(record + lamps.ring, &ring, 4) &&
            console.copyOut(record + lamps.ring + 4, &ringIndex, 4) && ringIndex <= 3 &&
            console.copyOut(record + lamps.ring + 8 + 8 * ringIndex, &cue, 2))
            flareLamps(headSwitch, night, flare, ring, cue, list);
    }
    return true;
}

void QuilloreModule::carEffects(const Bus& console, uint32_t slotDescription, int32_t lampIndex, uint64_t carId,
                                bool mirrorView, uint32_t views, TitleWorld& world) const
{
    const CourseEffectsSource& effects = courseEffects;
    if (!courseEffectsGiven() || effects.carModes[0] == 0 || lamps.state == 0 || lampIndex < 0 || lampIndex > 63)
        return;
    uint8_t kind = 0;
    uint32_t m0 = 0;
    uint32_t m1 = 0;
    uint32_t frame = 0;
    int32_t shift = 0;
    if (!console.copyOut(slotDescription + effects.carKind, &kind, 1) || (kind != 2 && kind != 3) ||
        !console.copyOut(effects.carModes[0], &m0, 4) ||
        (effects.carModes[1] != 0 && !console.copyOut(effects.carModes[1], &m1, 4)) ||
        !console.copyOut(effects.frame, &frame, 4) || !console.copyOut(effects.shift, &shift, 4))
        return;
    const uint32_t record = lamps.state + uint32_t(lampIndex) * lamps.record + (mirrorView ? lamps.mirror : 0);
    EffectContext context;
    context.positionScale = camera.positionScale;
    context.shift = std::clamp(shift, 0, 16);
    context.views = views;
    context.parent = carId;
    context.carId = carId;
    context.mirror = mirrorView;

    if (kind == 3) {
        uint32_t glowWord = 0;
        std::array<int16_t, 36> points{};
        if ((m0 & 0xFFFF) != 0 || effects.carHalo == 0 || !lamps.glowGiven ||
            !console.copyOut(record + lamps.glow, &glowWord, 4) || !console.copyOut(effects.carHalo, points.data(), 72))
            return;
        addCarEffectNote(context, "its glow (kind 3)", world);
        haloFan(points, glowWord, context, world.glows);
        return;
    }
    if (((m0 & 0xFFFF) != 0 && (m0 & 0xFFFF) != 6) || m1 == 6 || effects.jet[0] == 0 || !lamps.jetGiven)
        return;
    uint32_t model = 0;
    int32_t brightness = 0;
    uint32_t sparkTable = 0;
    JetColours from{};
    JetColours to{};
    if (!console.copyOut(record + lamps.jet[0], &model, 4) || !isRamPointer(model) ||
        !console.copyOut(record + lamps.jet[1], &brightness, 4) ||
        !console.copyOut(record + lamps.jet[2], &sparkTable, 4) ||
        !console.copyOut(effects.jet[0], from.data(), sizeof from) ||
        !console.copyOut(effects.jet[1], to.data(), sizeof to))
        return;
    EffectModel flame;
    EffectModel glow;
    if (!readEffectModel(console, model + 100 + 12 * (frame & 3), 20, flame))
        flame = EffectModel{};
    if (!readEffectModel(console, model + 88, 28, glow))
        glow = EffectModel{};
    std::vector<Spark> sparks;
    for (uint32_t i = 0; i < 16 && isRamPointer(sparkTable); ++i) {
        uint8_t bytes[16];
        if (!console.copyOut(sparkTable + 16 * i, bytes, sizeof bytes))
            break;
        Spark spark;
        std::memcpy(&spark.life, bytes, 4);
        std::memcpy(spark.position, bytes + 4, 6);
        std::memcpy(&spark.velocity[0], bytes + 12, 2);
        std::memcpy(&spark.velocity[1], bytes + 14, 2);
        std::memcpy(&spark.velocity[2], bytes + 10, 2);
        sparks.push_back(spark);
    }
    const JetColours faded = fadeJetColours(from, to, std::clamp(brightness, 0, 4112));
    addCarEffectNote(context, "the jet's flame, glow and sparks (kind 2)", world);
    jetGlows(flame, glow, sparks, faded, context, world.glows);
}

} // namespace qv
