#include "render/reports/objects_section.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/reports/stores_section.h"
#include "render/scene/model_catalogue.h"
#include "world/render_settings/renderer_options.h"

#include <map>
#include <set>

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

// The registry's own axes of the title's objects, each its sign and its glTF axis.
std::string axesText(const ObjectAxes& axes)
{
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            text += ' ';
        text += axes.sign[i] < 0.0f ? '-' : '+';
        text += "xyz"[axes.axis[i] >= 0 && axes.axis[i] <= 2 ? axes.axis[i] : 0];
    }
    return text;
}

// The frame's own exhaust: whether the models' exhausts stand for it, and how many of its
// draws were left out for them.
struct TitleExhaust {
    bool leftOut = false;
    uint32_t count = 0;
};

void appendObject(const ObjectReport& o, const TitleExhaust& exhaust, std::string& text)
{
    const int32_t level = int32_t(o.scaleLevel);
    const long long scale = level >= 0 && level < 63 ? 1LL << level : 0;
    text += strprintf("    object %u key %016llX%s%s: %s%s%s%s, level %d (%lldx)%s%s\n", unsigned(o.id),
                      static_cast<unsigned long long>(o.modelKey), o.entry.empty() ? "" : " ", o.entry.c_str(),
                      o.placed ? "placed" : "not placed - ", o.placed ? "" : o.reason.c_str(),
                      o.package.empty() ? "" : " from ", o.package.c_str(), level, scale,
                      o.withValues ? ", animated" : ", at rest", o.paused ? ", paused" : "");
    if (o.placed)
        text += strprintf("      primitives left out: %u linked exactly, %u by coordinates; the title's exhaust %s "
                          "(%u left out)\n",
                          unsigned(o.linkedExactly), unsigned(o.linkedByCoordinates),
                          exhaust.leftOut ? "left out" : "kept", unsigned(exhaust.count));
    if (!o.values.empty()) {
        text += "      read:";
        for (const auto& [name, value] : o.values)
            text += strprintf(" %s %.3g", name.c_str(), double(value));
        text += '\n';
    }
    if (!o.paint.empty())
        text += "      scheme: " + o.paint + "\n";
    if (o.screenGap >= 0.0f)
        text += strprintf("      placed at the title's exact place: its transform's whole units stood %.3f console "
                          "pixels off it\n",
                          double(o.screenGap));
    if (!o.consoleLight.empty())
        text += "      " + o.consoleLight + "\n";
    if (o.placed && !o.depthCue.empty())
        text += "      depth cue: " + o.depthCue + "\n";
    if (!o.controls.empty()) {
        text += "      controls:";
        for (const auto& [name, value] : o.controls)
            text += strprintf(" %s %.3f", name.c_str(), double(value));
        text += '\n';
    }
}

// The packages the catalogue asked for: how many loaded from folders and from each archive,
// how many did not load, the folders an archive stands for, the notes of each one's
// textures and each loaded one's problems.
void appendPackages(const std::vector<CataloguePackageRecord>& packages, std::string& text)
{
    std::map<std::string, int> loaded;
    std::set<std::string> standing;
    int failed = 0;
    for (const CataloguePackageRecord& p : packages) {
        if (p.state < 0)
            ++failed;
        if (p.state != 1)
            continue;
        ++loaded[p.archive];
        if (!p.standsFor.empty())
            standing.insert(p.standsFor);
    }
    int count = 0;
    std::string from;
    for (const auto& [archive, n] : loaded) {
        count += n;
        from += (from.empty() ? "" : ", ") + std::to_string(n) +
                (archive.empty() ? " from folders" : " from " + archive);
    }
    if (count != 0 || failed != 0)
        text += strprintf("    packages: %d loaded (%s)%s\n", count, from.empty() ? "none" : from.c_str(),
                          failed != 0 ? (", " + std::to_string(failed) + " did not load").c_str() : "");
    for (const std::string& folder : standing)
        text += "    the folder " + folder + " is not read: an archive stands for it (tools/modelpack)\n";
    for (const CataloguePackageRecord& p : packages)
        for (std::string note : p.textures) {
            // A failure's sentence stands on a line of its own under the statistics.
            for (size_t at = note.find('\n'); at != std::string::npos; at = note.find('\n', at + 1))
                note.insert(at + 1, "    ");
            text += "    package " + p.name + ": " + note + "\n";
        }
    for (const CataloguePackageRecord& p : packages) {
        if (p.state != 1 || p.problems.empty())
            continue;
        text += strprintf("    package %s: %zu problem%s, drawn as it is:\n", p.name.c_str(), p.problems.size(),
                          p.problems.size() == 1 ? "" : "s");
        for (const std::string& problem : p.problems)
            text += "      " + problem + "\n";
    }
}

} // namespace

// The registry, the game's time and the objects come from the scene's placement of them
// through the catalogue the host lent, with the registry's notes, the packages it asked for
// and the stores of the title's world block; without a lend the section says each is absent
// in the words it uses for a title without them.
std::string describeSceneObjects(const SceneResolve& scene)
{
    const RendererOptions* o = scene.options;
    const SceneModels* lent = scene.objectModels && scene.objectModels->catalogue ? scene.objectModels.get() : nullptr;
    const std::string path = lent && scene.title ? scene.title->registryPath() : std::string();
    std::string text = std::string("  aircraft (modern.objects = ") + (o ? objectsModeName(o->objectsMode) : "?") +
                       "), as of the last frame the game drew: ";
    const size_t entries = lent ? lent->catalogue->entryCount() : 0;
    if (path.empty())
        text += "the title has no model registry\n";
    else
        text += strprintf("%s, %zu model%s\n", path.c_str(), entries, entries == 1 ? "" : "s");
    if (lent)
        for (const std::string& note : lent->catalogue->registryNotes())
            text += "    registry: " + note + "\n";
    if (!path.empty()) {
        if (lent->catalogue->axesGiven())
            text += "    the title's object axes in a model's glTF axes: " + axesText(lent->catalogue->axes()) +
                    " (the registry's `axes`)\n";
        else
            text += "    the registry does not say how the title's object axes lie in a model's (`axes`): no object "
                    "is drawn as a model\n";
    }
    if (lent)
        appendPackages(lent->catalogue->packageRecords(), text);
    if (lent && lent->resolver.clock.valid && lent->resolver.rate > 0.0)
        text += strprintf("    the game's time %.3f s: its vsyncs at %g a second (the GPU's video mode, %s), held "
                          "while it is paused\n",
                          lent->resolver.clock.seconds, lent->resolver.rate, lent->resolver.pal ? "PAL" : "NTSC");
    if (o && !o->objectsWordKnown)
        text += "    the value in the settings is not one this build knows: drawn as console\n";
    text += describeStores(scene);
    if (!lent || lent->resolver.reports.empty())
        return text + "    no object of the title's in the frame drawn\n";
    TitleExhaust exhaust;
    exhaust.leftOut = partsOfEffect(lent->resolver.placer.leftOutParts, ObjectEffect::exhaustsAndFlames) != 0;
    exhaust.count = scene.exhaustLeftOut;
    for (const ObjectReport& report : lent->resolver.reports)
        appendObject(report, exhaust, text);
    return text;
}

} // namespace qv
