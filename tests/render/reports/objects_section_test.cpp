// The objects section of the frame topic, with and without the renderer options.
#include "render/reports/objects_section.h"

#include "core/title_module.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/model_catalogue.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ObjectsSectionTest, TheModeAndTheAbsentRecords)
{
    SceneResolve scene;
    const std::string absent = "), as of the last frame the game drew: the title has no model registry\n";
    const std::string tail = "    stores: the title read none\n    no object of the title's in the frame drawn\n";
    EXPECT_EQ(describeSceneObjects(scene), "  aircraft (modern.objects = ?" + absent + tail);
    RendererOptions options;
    scene.options = &options;
    for (const auto& [mode, word] : {std::pair{LayerMode::game, "console"}, std::pair{LayerMode::modern, "modern"},
                                     std::pair{LayerMode::advanced, "advanced"}}) {
        options.objectsMode = mode;
        EXPECT_EQ(describeSceneObjects(scene), std::string("  aircraft (modern.objects = ") + word + absent + tail);
    }
    options.objectsMode = LayerMode::game;
    options.objectsWordKnown = false;
    EXPECT_EQ(describeSceneObjects(scene), "  aircraft (modern.objects = console" + absent +
                                               "    the value in the settings is not one this build knows: drawn as "
                                               "console\n" +
                                               tail);
}

class RegistryTitle final : public TitleModule {
public:
    std::string registryPath() const override { return "title/models.txt"; }
};

// Two entries whose registry states the title's axes as +x -z +y.
class TwoEntries final : public ModelCatalogue {
public:
    bool hasRegistry() const override { return true; }
    size_t entryCount() const override { return 2; }
    bool axesGiven() const override { return stated; }
    const ObjectAxes& axes() const override { return turned; }
    const RegistryEntry* entryForKey(uint64_t) const override { return nullptr; }
    const RegistryEntry* entryForName(const std::string&) const override { return nullptr; }
    bool findNode(const std::string&, const std::string&, double[16]) const override { return false; }
    const CataloguePackage& packageFor(const std::string&) override { return none; }
    std::vector<std::string> registryNotes() const override { return notes; }
    std::vector<CataloguePackageRecord> packageRecords() const override { return packages; }

    bool stated = true;
    std::vector<std::string> notes;
    std::vector<CataloguePackageRecord> packages;
    ObjectAxes turned{{0, 2, 1}, {1, -1, 1}};
    CataloguePackage none;
};

// With the host's catalogue lent, the section prints the registry, the game's time and each
// object the scene placed or refused as the resolve kept them.
TEST(ObjectsSectionTest, TheRegistryTheTimeAndTheObjectsAsThePlacementKeptThem)
{
    SceneResolve scene;
    RendererOptions options;
    options.objectsMode = LayerMode::modern;
    scene.options = &options;
    RegistryTitle title;
    scene.title = &title;
    TwoEntries catalogue;
    scene.objectModels = std::make_unique<SceneModels>();
    scene.objectModels->catalogue = &catalogue;
    ModelResolver& resolver = scene.objectModels->resolver;
    resolver.clock.valid = true;
    resolver.clock.seconds = 1.25;
    resolver.rate = 50.0;
    resolver.pal = true;
    const std::string head = "  aircraft (modern.objects = modern), as of the last frame the game drew: "
                             "title/models.txt, 2 models\n"
                             "    the title's object axes in a model's glTF axes: +x -z +y (the registry's `axes`)\n"
                             "    the game's time 1.250 s: its vsyncs at 50 a second (the GPU's video mode, PAL), held "
                             "while it is paused\n"
                             "    stores: the title read none\n";
    EXPECT_EQ(describeSceneObjects(scene), head + "    no object of the title's in the frame drawn\n");

    ObjectReport& placed = resolver.reports.emplace_back();
    placed.id = 3;
    placed.modelKey = 0x10;
    placed.entry = "rover";
    placed.package = "pack/rover";
    placed.placed = true;
    placed.scaleLevel = 3;
    placed.withValues = 1;
    placed.linkedExactly = 12;
    placed.linkedByCoordinates = 2;
    placed.values = {{"speed", 12.5f}};
    placed.paint = "scheme 1 of 2: its palettes";
    placed.screenGap = 0.5f;
    placed.consoleLight = "lit by the GTE";
    placed.depthCue = "all 4 agree";
    placed.controls = {{"wheel", 0.25f}};
    ObjectReport& refused = resolver.reports.emplace_back();
    refused.id = 4;
    refused.modelKey = 0x20;
    refused.reason = "no registry entry has its key";
    refused.paused = 1;
    refused.depthCue = "not printed: it was not placed";
    EXPECT_EQ(describeSceneObjects(scene),
              head + "    object 3 key 0000000000000010 rover: placed from pack/rover, level 3 (8x), animated\n"
                     "      primitives left out: 12 linked exactly, 2 by coordinates; the title's exhaust kept (0 left "
                     "out)\n"
                     "      read: speed 12.5\n"
                     "      scheme: scheme 1 of 2: its palettes\n"
                     "      placed at the title's exact place: its transform's whole units stood 0.500 console pixels "
                     "off it\n"
                     "      lit by the GTE\n"
                     "      depth cue: all 4 agree\n"
                     "      controls: wheel 0.250\n"
                     "    object 4 key 0000000000000020: not placed - no registry entry has its key, level 0 (1x), at "
                     "rest, paused\n");

    // When a model draws its own exhausts, the frame's exhaust draws left out are counted.
    resolver.placer.leftOutParts = 1u << 11; // object_exhaust
    scene.exhaustLeftOut = 5;
    EXPECT_NE(describeSceneObjects(scene).find("2 by coordinates; the title's exhaust left out (5 left out)\n"),
              std::string::npos);

    // A registry that does not state the axes says no object is drawn as a model.
    catalogue.stated = false;
    resolver.reports.clear();
    EXPECT_NE(describeSceneObjects(scene).find("    the registry does not say how the title's object axes lie in a "
                                               "model's (`axes`): no object is drawn as a model\n"),
              std::string::npos);
}

// The registry's notes and the packages the catalogue asked for: counted by where they were
// read from, folders first, with the folders an archive stands for and each loaded one's
// problems; packages all still loading print no line.
TEST(ObjectsSectionTest, TheRegistrysNotesAndThePackagesAsked)
{
    SceneResolve scene;
    RegistryTitle title;
    scene.title = &title;
    TwoEntries catalogue;
    catalogue.notes = {"title/models.txt:4: unknown directive wings",
                       "title/models.txt: rover: station 1 names no entry pod"};
    catalogue.packages = {{"pack/a", 0, {}, "", ""}};
    scene.objectModels = std::make_unique<SceneModels>();
    scene.objectModels->catalogue = &catalogue;
    const std::string notes = "    registry: title/models.txt:4: unknown directive wings\n"
                              "    registry: title/models.txt: rover: station 1 names no entry pod\n";
    const std::string head = "  aircraft (modern.objects = ?), as of the last frame the game drew: title/models.txt, 2 "
                             "models\n" +
                             notes +
                             "    the title's object axes in a model's glTF axes: +x -z +y (the registry's `axes`)\n";
    const std::string tail = "    stores: the title read none\n    no object of the title's in the frame drawn\n";
    EXPECT_EQ(describeSceneObjects(scene), head + tail);

    catalogue.packages.push_back({"pack/b", -1, {"not read"}, "", ""});
    EXPECT_EQ(describeSceneObjects(scene), head + "    packages: 0 loaded (none), 1 did not load\n" + tail);

    catalogue.packages.push_back({"pack/c", 1, {}, "", ""});
    catalogue.packages.push_back(
        {"pack/d", 1, {"the part Gear names no node", "2 images not read"}, "packs/d.model", "pack/d"});
    catalogue.packages.push_back({"pack/e", 1, {"a lamp's table is missing"}, "", ""});
    EXPECT_EQ(describeSceneObjects(scene),
              head +
                  "    packages: 3 loaded (2 from folders, 1 from packs/d.model), 1 did not load\n"
                  "    the folder pack/d is not read: an archive stands for it (tools/modelpack)\n"
                  "    package pack/d: 2 problems, drawn as it is:\n"
                  "      the part Gear names no node\n"
                  "      2 images not read\n"
                  "    package pack/e: 1 problem, drawn as it is:\n"
                  "      a lamp's table is missing\n" +
                  tail);

    // Without a registry path the notes are still listed, and no axes line is.
    scene.title = nullptr;
    catalogue.packages.clear();
    EXPECT_EQ(describeSceneObjects(scene),
              "  aircraft (modern.objects = ?), as of the last frame the game drew: the title has no model registry\n" +
                  notes + tail);
}

} // namespace
} // namespace qv
