#include "app/settings/graphics_settings.h"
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
