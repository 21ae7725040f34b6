#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_settings.h"
#include "app/settings/settings_tables.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

using qv::GraphicsSettings;
using qv::SettingSource;

namespace {

// A tree with every mode's file present, so that nothing needs making.
struct Tree {
    qv::test::TempFolder folder;
    std::string mainPath;

    explicit Tree(const std::string& main)
    {
        mainPath = folder.write("settings.ini", main);
        for (const char* mode : {"console", "modern", "advanced"})
            folder.write(std::string("settings.") + mode + ".ini", "");
    }
};

GraphicsSettings readOn(const Tree& tree, const std::string& backend, std::set<std::string> caps)
{
    GraphicsSettings s;
    s.backendName = backend;
    s.backendCaps = std::move(caps);
    EXPECT_TRUE(s.read(tree.mainPath, nullptr));
    return s;
}

} // namespace

TEST(SettingsHoldsTest, AdvancedModeOnABackendThatCannotDrawIt)
{
    Tree tree("[settings]\nmode = advanced\n[modern]\nsun = advanced\ncamera = advanced_all\nhud = advanced\n"
              "[renderer]\nvrs = true\nrender_scale = 0.75\nrt_shadows = true\n");
    const GraphicsSettings s = readOn(tree, "Direct3D 11", {"render-scale"});
    EXPECT_EQ(s.modeInForce, "modern");
    EXPECT_EQ(s.askedMode, "advanced");
    EXPECT_EQ(s.askedReason,
              "Direct3D 11 draws the console's and the modern mode only: the advanced mode is Direct3D 12's");
    EXPECT_EQ(s.modeFile, tree.folder.path("settings.modern.ini"));
    EXPECT_EQ(s.values.at("modern.sun"), "modern");
    EXPECT_EQ(s.sources.at("modern.sun"), SettingSource::HeldAtModern);
    EXPECT_EQ(s.values.at("modern.camera"), "console");
    EXPECT_EQ(s.values.at("modern.hud"), "advanced");
    EXPECT_TRUE(s.advancedAsked);
    EXPECT_FALSE(s.advancedCapable);

    // The modern mode drawn in its place fixes the ray-tracing keys off, so no row holds them.
    EXPECT_EQ(s.sources.at("renderer.rt_shadows"), SettingSource::FixedByMode);
    EXPECT_EQ(s.values.at("renderer.vrs"), "false");
    EXPECT_EQ(s.sources.at("renderer.vrs"), SettingSource::HeldByBackend);
    EXPECT_EQ(s.heldKeys, (std::map<std::string, uint32_t>{{"renderer.vrs", 12}}));
    EXPECT_EQ(s.heldRows, (std::set<uint32_t>{2, 12}));
    EXPECT_EQ(s.values.at("renderer.render_scale"), "0.75");
    EXPECT_EQ(s.capsSeen, std::set<std::string>{"render-scale"});
    EXPECT_EQ(s.describeFiles(),
              tree.mainPath + " + " + s.modeFile + " (mode modern, in place of advanced: " + s.askedReason + ")");
}

// Every word a mode-owned key reads as an advanced style that a backend without the advanced
// mode does not draw is held at the modern style there, whether or not it begins with
// "advanced", and the renderer's options then draw the modern style; the physical sky's own
// words, the sun's light, the built ground's and the physical water's, which Direct3D 11
// draws, are kept; the backend that draws the advanced mode keeps every word.
TEST(SettingsHoldsTest, EveryAdvancedWordTheBackendCannotDrawIsHeldOnABackendWithoutTheAdvancedMode)
{
    using qv::SkyMode;
    using qv::SunMode;
    using qv::TerrainMode;
    using qv::WaterMode;
    struct Row {
        const char* section;
        const char* key;
        const char* word;
        bool held;
        // What Direct3D 11's options draw once the settings are read.
        bool (*drawn)(const qv::RendererOptions&);
    };
    const Row rows[] = {
        {"terrain", "modern.terrain", "on", false,
         [](const auto& o) { return o.terrainMode == TerrainMode::advanced; }},
        {"terrain", "modern.terrain", "True", false,
         [](const auto& o) { return o.terrainMode == TerrainMode::advanced; }},
        {"terrain", "modern.terrain", "advanced", true,
         [](const auto& o) { return o.terrainMode == TerrainMode::modern; }},
        {"terrain", "modern.terrain", "modern", false,
         [](const auto& o) { return o.terrainMode == TerrainMode::modern; }},
        {"terrain", "modern.terrain", "off", false, [](const auto& o) { return o.terrainMode == TerrainMode::none; }},
        {"sky", "modern.sky", "atmosphere", false, [](const auto& o) { return o.skyMode == SkyMode::physical; }},
        {"sky", "modern.sky", "Physical", false, [](const auto& o) { return o.skyMode == SkyMode::physical; }},
        {"sky", "modern.sky", "advanced", true, [](const auto& o) { return o.skyMode == SkyMode::modern; }},
        {"sky", "modern.sky", "on", false, [](const auto& o) { return o.skyMode == SkyMode::game; }},
        {"sun", "modern.sun", "light", false, [](const auto& o) { return o.sunMode == SunMode::advanced; }},
        {"sun", "modern.sun", "Bloom", false, [](const auto& o) { return o.sunMode == SunMode::advanced; }},
        {"sun", "modern.sun", "advanced", true, [](const auto& o) { return o.sunMode == SunMode::modern; }},
        {"sun", "modern.sun", "on", false, [](const auto& o) { return o.sunMode == SunMode::modern; }},
        {"water", "modern.water", "physical", false, [](const auto& o) { return o.waterMode == WaterMode::physical; }},
        {"water", "modern.water", "advanced", true, [](const auto& o) { return o.waterMode == WaterMode::modern; }},
        {"objects", "modern.objects", "advanced", true,
         [](const auto& o) { return o.objectsMode == qv::LayerMode::modern; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.word);
        Tree tree(std::string("[settings]\nmode = modern\n[modern]\n") + row.section + " = " + row.word + "\n");
        const GraphicsSettings d3d11 = readOn(tree, "Direct3D 11", {"render-scale"});
        EXPECT_EQ(d3d11.values.at(row.key), row.held ? "modern" : row.word);
        EXPECT_EQ(d3d11.advancedAsked, row.held);
        if (row.held) {
            EXPECT_EQ(d3d11.sources.at(row.key), SettingSource::HeldAtModern);
            EXPECT_EQ(d3d11.keySource(row.key),
                      "held at the modern mode's by the backend in force (Direct3D 11 draws the console's and the "
                      "modern mode only: the advanced mode is Direct3D 12's)");
        }
        const qv::RendererOptions options = qv::readRendererSettings(&d3d11, 240, 240, 1, nullptr, uint64_t(1) << 31, 0,
                                                                     0);
        EXPECT_TRUE(row.drawn(options));
        const GraphicsSettings d3d12 = readOn(tree, "Direct3D 12", {"advanced-mode"});
        EXPECT_EQ(d3d12.values.at(row.key), row.word);

        // The same word set while the title runs (`settings set`) meets the same hold.
        Tree plain("[settings]\nmode = modern\n");
        GraphicsSettings running = readOn(plain, "Direct3D 11", {"render-scale"});
        EXPECT_TRUE(running.setInMemory(row.key, row.word));
        EXPECT_EQ(running.values.at(row.key), row.held ? "modern" : row.word);
        EXPECT_EQ(running.sources.at(row.key), row.held ? SettingSource::HeldAtModern : SettingSource::InMemory);
    }
}

TEST(SettingsHoldsTest, NoBackendToldHoldsNothing)
{
    Tree tree("[settings]\nmode = advanced\n[modern]\nsun = advanced\n[renderer]\nrt_gi = true\nrender_scale = 0.5\n");
    const GraphicsSettings s = readOn(tree, "", {});
    EXPECT_EQ(s.modeInForce, "advanced");
    EXPECT_EQ(s.askedMode, "");
    EXPECT_EQ(s.values.at("modern.sun"), "advanced");
    EXPECT_EQ(s.values.at("renderer.rt_gi"), "true");
    EXPECT_TRUE(s.heldKeys.empty());
    EXPECT_EQ(s.heldRows, (std::set<uint32_t>{2, 10}));
}

TEST(SettingsHoldsTest, RowsApplyByTheirKind)
{
    struct Case {
        const char* key;
        const char* value;
        bool held;
        const char* inForce;
    };
    const Case cases[] = {
        {"renderer.render_scale", "1.0", false, "1.0"}, {"renderer.render_scale", " 1 ", false, " 1 "},
        {"renderer.render_scale", "0.75", true, "1"},   {"renderer.render_scale", "", true, "1"},
        {"renderer.render_scale", "big", true, "1"},    {"renderer.render_scale", "nan", true, "1"},
        {"renderer.jitter", "YES", true, "false"},      {"renderer.jitter", "maybe", false, "maybe"},
        {"renderer.upscaler", "plain", true, "off"},    {"renderer.upscaler", "dlss", true, "off"},
        {"renderer.upscaler", "Plain", false, "Plain"}, {"debug.light", "linear", true, "display"},
        {"renderer.path_tracing", "on", true, "off"},
    };
    for (const Case& c : cases) {
        GraphicsSettings s;
        s.backendName = "bare";
        s.set(c.key, c.value, SettingSource::MainFile);
        s.holdForBackend();
        EXPECT_EQ(s.values.at(c.key), c.inForce) << c.key << " = " << c.value;
        EXPECT_EQ(s.heldKeys.count(c.key) != 0, c.held) << c.key << " = " << c.value;
    }
}

TEST(SettingsHoldsTest, TheHudHeldForTheRunKeepsTheFilesWord)
{
    GraphicsSettings s;
    s.set("modern.hud", "console", SettingSource::MainFile);
    s.heldHud = "modern";
    s.holdHud();
    s.holdHud();
    EXPECT_EQ(s.values.at("modern.hud"), "modern");
    EXPECT_EQ(s.sources.at("modern.hud"), SettingSource::HudHeld);
    EXPECT_EQ(s.fileHud, "console");
}

TEST(SettingsHoldsTest, NeedsRereading)
{
    Tree tree("[settings]\nmode = advanced\n[renderer]\nrt_shadows = true\n");
    {
        GraphicsSettings s = readOn(tree, "Direct3D 12", {"advanced-mode", "ray-tracing"});
        EXPECT_FALSE(s.needsRereading());
        s.backendCaps = {"advanced-mode", "vrs"};
        EXPECT_TRUE(s.needsRereading()) << "losing ray tracing drops the held rt_shadows";
        s.backendCaps = {"advanced-mode", "ray-tracing", "vrs", "dlss"};
        EXPECT_FALSE(s.needsRereading()) << "no applying row names vrs or dlss";
        s.backendCaps = {"ray-tracing"};
        EXPECT_TRUE(s.needsRereading()) << "the advanced mode in force is now held back";
    }
    {
        GraphicsSettings s = readOn(tree, "Direct3D 11", {"ray-tracing"});
        EXPECT_EQ(s.askedMode, "advanced");
        EXPECT_FALSE(s.needsRereading());
        s.backendCaps.insert("advanced-mode");
        EXPECT_TRUE(s.needsRereading()) << "the mode held back is free again";
    }
    {
        GraphicsSettings s = readOn(tree, "", {});
        s.heldBackMode = "advanced";
        s.heldBackDrawn = "modern";
        s.heldBackReason = "the stage is loading";
        EXPECT_TRUE(s.needsRereading());
        ASSERT_TRUE(s.read(tree.mainPath, nullptr));
        EXPECT_EQ(s.modeInForce, "modern");
        EXPECT_EQ(s.askedReason, "the stage is loading");
        EXPECT_FALSE(s.needsRereading());
        s.heldBackMode.clear();
        EXPECT_TRUE(s.needsRereading());
    }
}
