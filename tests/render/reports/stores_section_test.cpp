// The stores part of the objects section, from the world block the resolve kept.
#include "render/reports/stores_section.h"

#include "core/title_module.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/model_catalogue.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class NoEntries final : public ModelCatalogue {
public:
    bool hasRegistry() const override { return true; }
    size_t entryCount() const override { return 0; }
    bool axesGiven() const override { return true; }
    const ObjectAxes& axes() const override { return kept; }
    const RegistryEntry* entryForKey(uint64_t) const override { return nullptr; }
    const RegistryEntry* entryForName(const std::string&) const override { return nullptr; }
    bool findNode(const std::string&, const std::string&, double[16]) const override { return false; }
    const CataloguePackage& packageFor(const std::string&) override { return none; }

    ObjectAxes kept;
    CataloguePackage none;
};

struct StoresScene {
    StoresScene()
    {
        options.objectsMode = LayerMode::modern;
        scene.options = &options;
        scene.caps.trails = 1;
        scene.caps.modelShadows = 1;
        scene.objectModels = std::make_unique<SceneModels>();
        scene.objectModels->catalogue = &catalogue;
        scene.title = &title;
    }
    ModelResolver& resolver() { return scene.objectModels->resolver; }

    SceneResolve scene;
    RendererOptions options;
    NoEntries catalogue;
    TitleModule title;
};

const std::string noEffects =
    "    the title's hits, fire and breaks (named by the routine that wrote them): object_fireball 0, object_debris "
    "0, object_puff 0, object_flash 0, object_tracer 0, object_streak 0, object_contrail 0\n"
    "      placed by the engine from the world (render/scene/model_parts) - none: modern.objects = console or "
    "debug.effects_placed = off, the rest drawn as the console drew them: object_fireball 0 of 0, object_debris 0 "
    "of 0, object_puff 0 of 0, object_flash 0 of 0, object_tracer 0 of 0, object_streak 0 of 0, object_contrail 0 of "
    "0\n";

// Without a lend or a world block the title read none; with one, its stations and bodies are
// listed with what was drawn of them, the smoke and the title's own effects.
TEST(StoresSectionTest, TheWorldBlocksStationsAndBodiesAsTheFrameReadThem)
{
    StoresScene s;
    EXPECT_EQ(describeStores(SceneResolve{}), "    stores: the title read none\n");
    EXPECT_EQ(describeStores(s.scene), "    stores: the title read none\n");
    // A block the resolve could not use gives its reason alone.
    s.resolver().hasTitleWorld = true;
    s.resolver().storesUnusable = "body 3's place, axes or speed is not a finite number";
    EXPECT_EQ(describeStores(s.scene),
              "    stores: not usable - body 3's place, axes or speed is not a finite number\n");
    s.resolver().storesUnusable.clear();

    ModelResolver& resolver = s.resolver();
    resolver.hasTitleWorld = true;
    WorldBlock& world = resolver.titleWorld;
    world.present = true;
    world.stations = {{5, 2, 1}, {5, 3, 0}};
    StoreBody& body = world.bodies.emplace_back();
    body.number = 0;
    body.owner = -1;
    body.key = 0xAB;
    body.position[0] = 700;
    body.position[2] = -12.25;
    const float axes[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    std::copy(std::begin(axes), std::end(axes), body.rotation);
    body.velocity[0] = -120;
    resolver.stations.resize(2);
    resolver.stations[0].valid = true;
    resolver.stations[0].entry = "crate";
    resolver.attachmentTexts = {"drawn from models/crate", "the registry names no node for it"};
    resolver.attachedCount = 1;
    resolver.bodyModels.resize(1);
    resolver.worldBodyTexts = {"drawn from models/car"};
    resolver.clock.seconds = 3.5;
    resolver.bodies.tracks[0].start = 1.25;
    resolver.bodies.tracks[0].last = 3.5;
    resolver.paused = true;
    SmokeEmitter& smoke = resolver.trails.emplace_back().emitter;
    smoke.emitting = 1;
    smoke.puffs.resize(3);
    smoke.puffs[2].kind = 1;
    smoke.ringCount = 4;
    // A second trail, no longer laying, with one wisp.
    SmokePuff wisp;
    wisp.kind = 1;
    resolver.trails.emplace_back().emitter.puffs.push_back(wisp);
    resolver.replacedByPart[13] = 6; // object_smoke
    resolver.commandsByPart[15] = 2; // object_fireball
    s.scene.objectModels->placed.resize(3);
    EXPECT_EQ(describeStores(s.scene),
              "    stores: 2 stations, 1 body in flight, paused; 1 store and 1 body drawn\n"
              "    2 models drawn with no self-shadow: the backend has 1 map (SceneResolve::Caps::modelShadows)\n"
              "    smoke: 2 trails (1 laying), 2 puffs, 2 wisps, 4 ribbon points; of the title's own, 6 primitives of "
              "smoke and 0 of glow left out\n"
              "    the title's hits, fire and breaks (named by the routine that wrote them): object_fireball 2, "
              "object_debris 0, object_puff 0, object_flash 0, object_tracer 0, object_streak 0, object_contrail 0\n"
              "      placed by the engine from the world (render/scene/model_parts), the rest drawn as the console "
              "drew them: object_fireball 0 of 2, object_debris 0 of 0, object_puff 0 of 0, object_flash 0 of 0, "
              "object_tracer 0 of 0, object_streak 0 of 0, object_contrail 0 of 0\n"
              "      object 5 station 2 loaded: crate, drawn from models/crate\n"
              "      object 5 station 3 empty: the registry names no node for it\n"
              "      body 0 key 00000000000000AB from object -1: at 700.0 0.0 -12.2, nose -1.000 0.000 0.000, 120 "
              "units/s, released, not lit, life 2.25 s; drawn from models/car\n");

    // A body no longer tracked this frame has no life yet; a burning one says so; with no
    // trails drawn by the backend the smoke line says the title's own are kept.
    resolver.bodies.tracks[0].last = 2.0;
    world.bodies[0].flags = 1;
    resolver.worldBodyTexts = {""};
    s.scene.caps.trails = 0;
    s.options.objectsMode = LayerMode::game;
    resolver.trails.clear();
    resolver.replacedByPart.fill(0);
    resolver.commandsByPart.fill(0);
    s.scene.objectModels->placed.clear();
    const std::string text = describeStores(s.scene);
    EXPECT_NE(text.find("    smoke and flames: not drawn, the backend draws no trails (SceneResolve::Caps::trails); "
                        "the title's own kept\n"
                        "    smoke: 0 trails (0 laying), 0 puffs, 0 wisps, 0 ribbon points; of the title's own, 0 "
                        "primitives of smoke and 0 of glow left out\n" +
                        noEffects),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("120 units/s, burning, life 0.00 s\n"), std::string::npos) << text;
}

// Only the first 16 stations and 32 bodies are listed; the bodies past the read's arrays are
// counted and not drawn.
TEST(StoresSectionTest, StationsAndBodiesPastTheArraysAreLeftOut)
{
    StoresScene s;
    ModelResolver& resolver = s.resolver();
    resolver.hasTitleWorld = true;
    resolver.titleWorld.present = true;
    resolver.titleWorld.stations.resize(20);
    resolver.titleWorld.bodies.resize(40);
    const std::string text = describeStores(s.scene);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "    stores: 16 stations, 32 bodies in flight, 8 more past the read's arrays, not drawn; 0 stores and 0 "
              "bodies drawn\n");
    size_t stations = 0, bodies = 0;
    for (size_t at = text.find("      object "); at != std::string::npos; at = text.find("      object ", at + 1))
        ++stations;
    for (size_t at = text.find("      body "); at != std::string::npos; at = text.find("      body ", at + 1))
        ++bodies;
    EXPECT_EQ(stations, 16u);
    EXPECT_EQ(bodies, 32u);
}

// The title may claim a part the table takes over as one of its own effects; its smoke and
// flames stay out of the list whatever it says.
TEST(StoresSectionTest, TheTitleNamesFurtherPartsAsItsOwnEffects)
{
    struct EffectTitle final : TitleModule {
        bool isEffectPart(int part) const override { return part == 12 || part == 13 || part == 14; }
    };
    StoresScene s;
    EffectTitle title;
    s.scene.title = &title;
    s.resolver().hasTitleWorld = true;
    s.resolver().titleWorld.present = true;
    s.resolver().commandsByPart[12] = 3;
    s.resolver().commandsByPart[15] = 2;
    const std::string text = describeStores(s.scene);
    EXPECT_NE(text.find("    the title's hits, fire and breaks (named by the routine that wrote them): object_glow 3, "
                        "object_fireball 2, object_debris 0, "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("the rest drawn as the console drew them: object_glow 0 of 3, object_fireball 0 of 2, "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("object_smoke"), std::string::npos) << text;
    EXPECT_EQ(text.find("object_flame"), std::string::npos) << text;
}

} // namespace
} // namespace qv
