#include "app/settings/graphics_settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

using qv::GraphicsSettings;
using qv::SettingSource;

TEST(SettingsDescriptionTest, FileSummary)
{
    GraphicsSettings s;
    s.path = "settings.ini";
    EXPECT_EQ(s.describeFiles(), "settings.ini");
    s.heldHud = "modern";
    EXPECT_EQ(s.describeFiles(), "settings.ini; the HUD held at modern for this session");
    s.heldHud.clear();

    s.modeInForce = "console";
    s.modeFile = "settings.console.ini";
    s.fileMode = " Classic";
    s.heldMode = "console";
    EXPECT_EQ(s.describeFiles(), "settings.ini + settings.console.ini (mode console)");
    s.fileMode.clear();
    EXPECT_EQ(s.describeFiles(), "settings.ini + settings.console.ini (mode console, held; the file says none)");
    s.fileMode = "Modern";
    s.modeInForce = "modern";
    s.modeFile = "settings.modern.ini";
    s.heldMode = "advanced";
    s.askedMode = "advanced";
    s.askedReason = "the stage is loading";
    EXPECT_EQ(s.describeFiles(),
              "settings.ini + settings.modern.ini (mode modern, held; the file says Modern, in place "
              "of advanced: the stage is loading)");
}

TEST(SettingsDescriptionTest, KeySourceTexts)
{
    GraphicsSettings s;
    s.path = "main.ini";
    s.modeFile = "main.modern.ini";
    s.modeInForce = "modern";
    s.rayTracingFile = "main.raytracing.ini";
    s.backendName = "Direct3D 11";
    s.set("renderer.vrs", "false", SettingSource::HeldByBackend);
    s.heldKeys["renderer.vrs"] = 12;
    s.set("renderer.jitter", "false", SettingSource::HeldByBackend);
    const std::pair<SettingSource, const char*> cases[] = {
        {SettingSource::Default, "default"},
        {SettingSource::MainFile, "main.ini"},
        {SettingSource::ModeFile, "main.modern.ini"},
        {SettingSource::InMemory, "set, in memory only"},
        {SettingSource::FixedByMode, "fixed by mode modern"},
        {SettingSource::ModeStyle, "mode modern's style (neither file names it)"},
        {SettingSource::ModeDefault, "mode modern's default (neither file names it)"},
        {SettingSource::HeldAtModern, "held at the modern mode's by the backend in force (Direct3D 11 draws the "
                                      "console's and the modern mode only: the advanced mode is Direct3D 12's)"},
        {SettingSource::RayTracingFile, "main.raytracing.ini"},
        {SettingSource::HudHeld, "held for this session by the = key or `settings hud` (`settings hud file` gives the "
                                 "files the say again)"},
    };
    for (const auto& [source, text] : cases) {
        s.set("k", "v", source);
        EXPECT_EQ(s.keySource("k"), text);
    }
    EXPECT_EQ(s.keySource("never.set"), "default");
    EXPECT_EQ(s.keySource("renderer.vrs"), "held at false: Direct3D 11 does not draw `true` (it answers no to `vrs`)");
    EXPECT_EQ(s.keySource("renderer.jitter"), "held by the backend in force");
}

TEST(SettingsDescriptionTest, ListingOfKeysInForce)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write(
        "settings.ini", "[settings]\nmode = modern\n[display]\nwidth = 1280\nwdith = 1\n[modern]\nsun = \n"
                        "[debug]\nlight = linear\n[modifiers]\nfast = on\n[renderer]\nrt_gi = true\n");
    tree.write("settings.modern.ini", "[modern]\nsun = modern\nsky = modern\nmystery = 3\n");
    GraphicsSettings s;
    s.backendName = "Direct3D 11";
    s.backendCaps = {"advanced-mode"};
    std::string reason;
    ASSERT_TRUE(s.read(mainPath, &reason)) << reason;
    // A short listing: only what the files name and the mode adds, not the key table.
    std::string expected = R"(file $/settings.ini + $/settings.modern.ini (mode modern)
  settings.mode = modern             $/settings.ini
  display.width = 1280               $/settings.ini
  display.wdith = 1                  $/settings.ini
  modern.sun = modern                $/settings.modern.ini   (over $/settings.ini's '')
  debug.light = display              held at display: Direct3D 11 does not draw `linear` (it answers no to `modern-light`)
  modifiers.fast = on                $/settings.ini
  renderer.rt_gi = false             fixed by mode modern   (over $/settings.ini's true)
  modern.sky = modern                $/settings.modern.ini
  modern.mystery = 3                 $/settings.modern.ini
  modern.hud = modern                mode modern's style (neither file names it)
  modern.terrain = modern            mode modern's style (neither file names it)
  modern.water = modern              mode modern's style (neither file names it)
  modern.aspect = modern             mode modern's style (neither file names it)
  modern.objects = modern            mode modern's style (neither file names it)
  modern.textures = modern           mode modern's style (neither file names it)
  modern.movies = modern             mode modern's style (neither file names it)
  modern.lines = modern              mode modern's style (neither file names it)
  modern.motion = modern             mode modern's style (neither file names it)
  modern.world = modern              mode modern's style (neither file names it)
  modern.camera = console            mode modern's style (neither file names it)
  renderer.reflex = on               mode modern's default (neither file names it)
  renderer.ray_tracing = off         fixed by mode modern
  renderer.rt_shadows = false        fixed by mode modern
  renderer.rt_reflections = false    fixed by mode modern
  renderer.rt_ao = false             fixed by mode modern
  renderer.path_tracing = off        fixed by mode modern
  renderer.dlss_rr = off             fixed by mode modern
no consumer in this build (kept, but nothing reads them): display.wdith modern.mystery
)";
    std::string withFolder;
    for (char c : expected)
        withFolder += c == '$' ? tree.root().string() : std::string(1, c);
    EXPECT_EQ(s.describeKeys(), withFolder);

    s.notes = {"one thing", "another"};
    const std::string listing = s.describeKeys();
    EXPECT_NE(listing.find("\nproblem: one thing\nproblem: another\nno consumer"), std::string::npos);
}
