#include "render/reports/stores_section.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr size_t stationLines = 16;
constexpr size_t bodyLines = 32;

const char* plural(size_t count)
{
    return count == 1 ? "" : "s";
}

const char* bodies(size_t count)
{
    return count == 1 ? "y" : "ies";
}

uint32_t leftOutOf(const ModelResolver& resolver, bool (*taken)(const ScenePart&))
{
    uint32_t count = 0;
    for (const ScenePart& part : partNames())
        if (taken(part) && part.id < resolver.replacedByPart.size())
            count += uint32_t(std::max(resolver.replacedByPart[part.id], 0));
    return count;
}

void appendSmoke(const SceneResolve& scene, const ModelResolver& resolver, std::string& text)
{
    if (!scene.caps.trails)
        text += "    smoke and flames: not drawn, the backend draws no trails (SceneResolve::Caps::trails); the "
                "title's own kept\n";
    size_t laying = 0, points = 0;
    for (const SmokeTrail& trail : resolver.trails) {
        laying += trail.emitter.emitting != 0;
        points += trail.emitter.ringCount;
    }
    const size_t puffs = countTrailParticles(resolver.trails, 0), wisps = countTrailParticles(resolver.trails, 1);
    const uint32_t smoke = leftOutOf(resolver, [](const ScenePart& p) { return p.kind == PartKind::smokeAndFlames; });
    const uint32_t glow = leftOutOf(resolver, [](const ScenePart& p) { return p.effect == ObjectEffect::glows; });
    text += strprintf("    smoke: %zu trail%s (%zu laying), %zu puffs, %zu wisps, %zu ribbon points; of the "
                      "title's own, %u primitives of smoke and %u of glow left out\n",
                      resolver.trails.size(), plural(resolver.trails.size()), laying, puffs, wisps, points, smoke,
                      glow);
}

// Whether a part is one of the title's hits, fire and breaks: every short-lived part, and a
// part otherwise taken over when the title says it draws it so; never its smoke and flames.
bool isTitleEffect(const SceneResolve& scene, const ScenePart& part)
{
    if (part.kind == PartKind::shortLived)
        return true;
    return part.kind == PartKind::takenOver && scene.title && scene.title->isEffectPart(part.id);
}

// The title's short-lived effects (its hits, fire and breaks) by the routine that wrote them;
// none of them is placed from the world here, so all are drawn as the console drew them.
void appendEffects(const SceneResolve& scene, const ModelResolver& resolver, std::string& text)
{
    std::string own, placed;
    for (const ScenePart& part : partNames()) {
        if (!isTitleEffect(scene, part))
            continue;
        const uint32_t drawn = uint32_t(std::max(resolver.commandsByPart[part.id], 0));
        own += strprintf("%s%s %u", own.empty() ? "" : ", ", part.name, drawn);
        placed += strprintf("%s%s %u of %u", placed.empty() ? "" : ", ", part.name, 0u, drawn);
    }
    if (own.empty())
        return;
    text += "    the title's hits, fire and breaks (named by the routine that wrote them): " + own + "\n";
    const RendererOptions* o = scene.options;
    const bool engine = o && o->objectsMode != LayerMode::game && o->effectsPlaced && scene.title;
    text += std::string("      placed by the engine from the world (render/scene/model_parts)") +
            (engine ? "" : " - none: modern.objects = console or debug.effects_placed = off") +
            ", the rest drawn as the console drew them: " + placed + "\n";
}

// A body's time since it first appeared, while its track is this frame's.
double bodyLife(const ModelResolver& resolver, int32_t number)
{
    const auto track = resolver.bodies.tracks.find(number);
    if (track == resolver.bodies.tracks.end() || track->second.last != resolver.clock.seconds)
        return 0.0;
    return resolver.clock.seconds - track->second.start;
}

} // namespace

std::string describeStores(const SceneResolve& scene)
{
    const SceneModels* lent = scene.objectModels && scene.objectModels->catalogue ? scene.objectModels.get() : nullptr;
    if (!lent || !lent->resolver.hasTitleWorld)
        return "    stores: the title read none\n";
    const ModelResolver& resolver = lent->resolver;
    if (!resolver.storesUnusable.empty())
        return "    stores: not usable - " + resolver.storesUnusable + "\n";
    const WorldBlock& world = resolver.titleWorld;
    const size_t stations = std::min(world.stations.size(), stationLines);
    const size_t flying = std::min(world.bodies.size(), bodyLines);
    const size_t past = world.bodies.size() - flying;
    const size_t stores = size_t(std::max(resolver.attachedCount, 0)), drawn = resolver.bodyModels.size();
    std::string text = strprintf(
        "    stores: %zu station%s, %zu bod%s in flight%s%s; %zu store%s and %zu bod%s drawn\n", stations,
        plural(stations), flying, bodies(flying),
        past != 0 ? (", " + std::to_string(past) + " more past the read's arrays, not drawn").c_str() : "",
        resolver.paused ? ", paused" : "", stores, plural(stores), drawn, bodies(drawn));
    // The backend gives a self-shadow map to as many models as it has maps.
    const size_t models = lent->placed.size(), maps = scene.caps.modelShadows;
    if (models > maps)
        text += strprintf("    %zu model%s drawn with no self-shadow: the backend has %zu map%s "
                          "(SceneResolve::Caps::modelShadows)\n",
                          models - maps, plural(models - maps), maps, plural(maps));
    appendSmoke(scene, resolver, text);
    appendEffects(scene, resolver, text);
    for (size_t g = 0; g < stations; ++g) {
        const StoreStation& station = world.stations[g];
        // A station hung at its carrier names its entry and what drew it; one that is not
        // says why.
        const std::string status = g < resolver.attachmentTexts.size() ? resolver.attachmentTexts[g] : std::string();
        std::string name = status;
        if (g < resolver.stations.size() && resolver.stations[g].valid)
            name = resolver.stations[g].entry + (status.empty() ? "" : ", " + status);
        text += strprintf("      object %u station %u %s%s%s\n", uint32_t(station.carrier), unsigned(station.number),
                          station.busy ? "loaded" : "empty", name.empty() ? "" : ": ", name.c_str());
    }
    for (size_t b = 0; b < flying; ++b) {
        const StoreBody& body = world.bodies[b];
        const float* v = body.velocity;
        const double speed = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
        const std::string note = b < resolver.worldBodyTexts.size() ? resolver.worldBodyTexts[b] : std::string();
        // Its nose is its front, the third of its axes.
        text += strprintf("      body %u key %016llX from object %d: at %.1f %.1f %.1f, nose %.3f %.3f %.3f, %.0f "
                          "units/s, %s, life %.2f s%s%s\n",
                          uint32_t(body.number), static_cast<unsigned long long>(body.key), body.owner,
                          body.position[0], body.position[1], body.position[2], double(body.rotation[6]),
                          double(body.rotation[7]), double(body.rotation[8]), speed,
                          (body.flags & 1u) ? "burning" : "released, not lit", bodyLife(resolver, body.number),
                          note.empty() ? "" : "; ", note.c_str());
    }
    return text;
}

} // namespace qv
