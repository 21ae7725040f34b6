#include "render/reports/objects_section.h"

#include "render/options/renderer_options.h"
#include "render/scene_resolve.h"

namespace qv {

namespace {

const char* objectsModeName(LayerMode mode)
{
    switch (mode) {
    case LayerMode::modern: return "modern";
    case LayerMode::advanced: return "advanced";
    default: return "console";
    }
}

} // namespace

// The scene resolve keeps no model registry, packages, clock, stores or object notes of the
// title's objects (the renderer cannot read model packages), so the section says each is absent
// in the words it uses for a title without them.
std::string describeSceneObjects(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    std::string text = std::string("  aircraft (modern.objects = ") + (o ? objectsModeName(o->objectsMode) : "?") +
                       "), as of the last frame the game drew: the title has no model registry\n";
    if (o && !o->objectsWordKnown)
        text += "    the value in the settings is not one this build knows: drawn as console\n";
    return text + "    stores: the title read none\n    no object of the title's in the frame drawn\n";
}

} // namespace qv
