#include "app/settings/graphics_settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::GraphicsSettings;
using qv::SettingSource;
using Notes = std::vector<std::string>;

namespace {

struct Expect {
    const char* key;
    const char* value; // nullptr: the key is absent
    SettingSource source;
};

struct Case {
    const char* name;
    const char* main;
    const char* modeFileName; // beside the main file, or nullptr
    const char* modeText;
    const char* rayText; // settings.raytracing.ini, or nullptr
    std::vector<Expect> expects;
    int malformed;
    std::string modeInForce;
    Notes notes; // "$" stands for the folder
};

std::string expand(const std::string& text, const std::string& folder)
{
    std::string out;
    for (char c : text)
        out += c == '$' ? folder : std::string(1, c);
    return out;
}

void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("settings.ini", c.main);
    if (c.modeFileName)
        tree.write(c.modeFileName, c.modeText);
    if (c.rayText)
        tree.write("settings.raytracing.ini", c.rayText);
    GraphicsSettings s;
    std::string reason;
    ASSERT_TRUE(s.read(mainPath, &reason)) << reason;
    for (const Expect& e : c.expects) {
        if (!e.value) {
            EXPECT_EQ(s.values.count(e.key), 0u) << e.key;
            continue;
        }
        EXPECT_EQ(s.getString(e.key, "<absent>"), e.value) << e.key;
        EXPECT_EQ(int(s.sources[e.key]), int(e.source)) << e.key;
    }
    EXPECT_EQ(s.malformedLines, c.malformed);
    EXPECT_EQ(s.modeInForce, c.modeInForce);
    Notes notes;
    for (const std::string& note : c.notes)
        notes.push_back(expand(note, tree.root().string()));
    EXPECT_EQ(s.notes, notes);
    EXPECT_EQ(s.keyOrder.size(), s.values.size());
}

} // namespace

TEST(SettingsReadingTest, FileFormat)
{
    const std::string longValue(5000, 'x');
    const std::string longLine = "long = " + longValue + "\n";
    const Case cases[] = {
        {"sections and comments",
         "[display]\nwidth = 1280 # wide\nvsync = on ; synced\n[ modern ]\nfog_colour = #808080\n"
         "sky =  a = b  c \n[]\nloose=1\njustaword\n   \n",
         nullptr,
         nullptr,
         nullptr,
         {{"display.width", "1280", SettingSource::MainFile},
          {"display.vsync", "on", SettingSource::MainFile},
          {"modern.fog_colour", "", SettingSource::MainFile},
          {"modern.sky", "a = b  c", SettingSource::MainFile},
          {"loose", "1", SettingSource::MainFile}},
         1,
         "",
         {}},
        {"carriage returns and case",
         "[Display]\r\nWidth = 640\r\n[display]\r\nwidth = 320\r\n",
         nullptr,
         nullptr,
         nullptr,
         {{"Display.Width", "640", SettingSource::MainFile}, {"display.width", "320", SettingSource::MainFile}},
         0,
         "",
         {}},
        {"a byte-order mark before a comment is dropped",
         "\xEF\xBB\xBF# made by hand\n[display]\nwidth = 1\n",
         nullptr,
         nullptr,
         nullptr,
         {{"display.width", "1", SettingSource::MainFile}},
         0,
         "",
         {}},
        {"a byte-order mark before a key is dropped",
         "\xEF\xBB\xBFloose = 2\n",
         nullptr,
         nullptr,
         nullptr,
         {{"loose", "2", SettingSource::MainFile}},
         0,
         "",
         {}},
        {"older name after the newer keeps the newer",
         "[modern]\nobjects = modern\naircraft = advanced\n",
         nullptr,
         nullptr,
         nullptr,
         {{"modern.objects", "modern", SettingSource::MainFile}, {"modern.aircraft", nullptr, {}}},
         0,
         "",
         {}},
        {"older name first gives way to a later newer line",
         "[modern]\naircraft = advanced\nobjects = console\n",
         nullptr,
         nullptr,
         nullptr,
         {{"modern.objects", "console", SettingSource::MainFile}},
         0,
         "",
         {}},
        {"older name alone",
         "[modern]\naircraft = advanced\naircraft = modern\n",
         nullptr,
         nullptr,
         nullptr,
         {{"modern.objects", "modern", SettingSource::MainFile}},
         0,
         "",
         {}},
        {"later line wins",
         "a = 1\na = 2\n",
         nullptr,
         nullptr,
         nullptr,
         {{"a", "2", SettingSource::MainFile}},
         0,
         "",
         {}},
    };
    for (const Case& c : cases)
        check(c);

    // A line far longer than any read buffer stays one line.
    Case longCase{"long line", "", nullptr, nullptr, nullptr, {}, 0, "", {}};
    const std::string text = longLine + "after = 1\n";
    longCase.main = text.c_str();
    longCase.expects = {{"long", longValue.c_str(), SettingSource::MainFile}, {"after", "1", SettingSource::MainFile}};
    check(longCase);
}

TEST(SettingsReadingTest, Layers)
{
    const Case cases[] = {
        {"no mode: the main file alone, nothing noted",
         "[display]\nvsync = on\n",
         nullptr,
         nullptr,
         nullptr,
         {{"display.vsync", "on", SettingSource::MainFile}, {"renderer.reflex", nullptr, {}}},
         0,
         "",
         {}},
        {"mode file over the main file, fixed keys over both",
         "[settings]\nmode = modern\n[display]\nvsync = on\n[modern]\nsun = console\nsky = console\n"
         "[renderer]\nray_tracing = on\n",
         "settings.modern.ini",
         "[modern]\nsun = modern\n[renderer]\nrt_gi = true\nrt_ao = false\n",
         nullptr,
         {{"display.vsync", "on", SettingSource::MainFile},
          {"modern.sun", "modern", SettingSource::ModeFile},
          {"modern.sky", "console", SettingSource::MainFile},
          {"modern.hud", "modern", SettingSource::ModeStyle},
          {"modern.camera", "console", SettingSource::ModeStyle},
          {"renderer.reflex", "on", SettingSource::ModeDefault},
          {"renderer.rt_gi", "false", SettingSource::FixedByMode},
          {"renderer.rt_ao", "false", SettingSource::FixedByMode},
          {"renderer.ray_tracing", "off", SettingSource::FixedByMode}},
         0,
         "modern",
         {"$/settings.modern.ini names renderer.rt_gi = true, which mode modern fixes at false "
          "(the modern mode traces nothing); ignored"}},
        {"the mode's file may not set main-file keys",
         "[settings]\nmode = Classic\n[modifiers]\nx = on\n",
         "settings.console.ini",
         "[settings]\nbuild = 1\nbuild_date = 2\nmode = modern\n[modifiers]\nx = off\ny = on\n[renderer]\nreflex = "
         "off\n",
         nullptr,
         {{"modifiers.x", "on", SettingSource::MainFile},
          {"modifiers.y", nullptr, {}},
          {"settings.mode", "Classic", SettingSource::MainFile},
          {"settings.build", nullptr, {}},
          {"renderer.reflex", "off", SettingSource::ModeFile},
          {"modern.water", "console", SettingSource::ModeStyle}},
         0,
         "console",
         {"$/settings.console.ini names settings.mode, which only the main file can; ignored",
          "$/settings.console.ini names modifiers.x, which only the main file can; ignored",
          "$/settings.console.ini names modifiers.y, which only the main file can; ignored"}},
        {"the ray-tracing file lies under the main file and gives only its seven keys",
         "[renderer]\nrt_ao = false\n",
         nullptr,
         nullptr,
         "[renderer]\nrt_gi = true\nrt_ao = true\nbloom = 3\n[settings]\nbuild = 1\nbuild_date = 2\n",
         {{"renderer.rt_gi", "true", SettingSource::RayTracingFile},
          {"renderer.rt_ao", "false", SettingSource::MainFile},
          {"renderer.bloom", nullptr, {}}},
         0,
         "",
         {"$/settings.raytracing.ini names renderer.bloom, which is not a ray-tracing key; ignored"}},
        {"a mode word that names no file",
         "[settings]\nmode = my mode\n",
         nullptr,
         nullptr,
         nullptr,
         {},
         0,
         "",
         {"mode 'my mode' is not a word a file can be named by (letters, digits, - and _); only $/settings.ini is in "
          "force"}},
        {"a mode of the user's own",
         "[settings]\nmode = Night\n",
         "settings.night.ini",
         "[modern]\nsun = advanced\n",
         nullptr,
         {{"modern.sun", "advanced", SettingSource::ModeFile},
          {"modern.sky", nullptr, {}},
          {"renderer.reflex", nullptr, {}}},
         0,
         "night",
         {}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(SettingsReadingTest, FileValuesKeepTheMainFilesWordsThatWereReplaced)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("settings.ini",
                                            "[settings]\nmode = modern\n[modern]\nsun = \n[renderer]\nrt_gi = true\n");
    tree.write("settings.modern.ini", "[modern]\nsun = modern\n");
    GraphicsSettings s;
    ASSERT_TRUE(s.read(mainPath, nullptr));
    EXPECT_EQ(s.fileValues, (std::map<std::string, std::string>{{"modern.sun", ""}, {"renderer.rt_gi", "true"}}));
    EXPECT_EQ(s.modeFile, tree.path("settings.modern.ini"));
    EXPECT_EQ(s.fileMode, "modern");
    EXPECT_TRUE(s.loaded);
}

TEST(SettingsReadingTest, LoadFillsTheKeyTableAfterTheFiles)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("settings.ini", "[display]\nwidth = 800\nextra = 1\n");
    GraphicsSettings s;
    std::string reason;
    bool created = true;
    ASSERT_TRUE(s.load(mainPath, reason, &created)) << reason;
    EXPECT_FALSE(created);
    EXPECT_EQ(s.keyOrder[0], "display.width");
    EXPECT_EQ(s.keyOrder[1], "display.extra");
    EXPECT_EQ(s.keyOrder[2], "renderer.backend");
    EXPECT_EQ(s.keyOrder.size(), 101u);
    EXPECT_EQ(s.getString("display.width", ""), "800");
    EXPECT_EQ(s.getString("modern.water", ""), "modern");
    for (const char* key : {"modern.sun", "modern.sky", "modern.hud", "modern.camera", "modern.world"}) {
        EXPECT_EQ(s.getString(key, ""), "console") << key;
        EXPECT_EQ(s.sources[key], SettingSource::Default) << key;
    }
}

TEST(SettingsReadingTest, ReadFailsOnlyForTheMainFile)
{
    qv::test::TempFolder tree;
    GraphicsSettings s;
    std::string reason;
    EXPECT_FALSE(s.read(tree.path("missing.ini"), &reason));
    EXPECT_EQ(reason, "cannot open " + tree.path("missing.ini"));
    EXPECT_FALSE(s.loaded);
}

TEST(SettingsReadingTest, ReadWithModeMakesNoFile)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("settings.ini", "[settings]\nmode = console\n[modern]\nfog = off\n");
    GraphicsSettings s;
    ASSERT_TRUE(s.read(mainPath, nullptr));

    GraphicsSettings advanced;
    ASSERT_TRUE(s.readWithMode(" Advanced", advanced));
    EXPECT_EQ(advanced.modeInForce, "advanced");
    EXPECT_EQ(advanced.getString("modern.fog", ""), "on");
    EXPECT_EQ(advanced.sources["modern.fog"], SettingSource::ModeFile);
    EXPECT_EQ(advanced.getString("modern.sun", ""), "advanced");
    EXPECT_EQ(advanced.getString("modern.internal_scale", ""), "0");
    EXPECT_EQ(advanced.values.count("display.width"), 0u);
    EXPECT_FALSE(tree.exists("settings.advanced.ini"));
    EXPECT_EQ(s.modeInForce, "console");

    GraphicsSettings night;
    EXPECT_FALSE(s.readWithMode("night", night));
    EXPECT_FALSE(tree.exists("settings.night.ini"));
}

TEST(SettingsReadingTest, ReadWithModeReadsTheConfigCopyInPlace)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("user/settings.ini", "[settings]\nmode = console\n");
    tree.write("config/settings.night.ini", "[modern]\nsun = advanced\n");
    tree.write("config/settings.raytracing.ini", "[renderer]\nrt_gi = true\n");
    GraphicsSettings s;
    s.configFolder = tree.path("config");
    ASSERT_TRUE(s.read(mainPath, nullptr));
    std::filesystem::remove(tree.path("user/settings.raytracing.ini"));

    GraphicsSettings night;
    ASSERT_TRUE(s.readWithMode("night", night));
    EXPECT_EQ(night.getString("modern.sun", ""), "advanced");
    EXPECT_EQ(night.getString("renderer.rt_gi", ""), "true");
    EXPECT_EQ(night.rayTracingFile, "");
    EXPECT_FALSE(tree.exists("user/settings.night.ini"));
    EXPECT_FALSE(tree.exists("user/settings.raytracing.ini"));
}

TEST(SettingsReadingTest, RereadingThatFailsLeavesTheSettingsInForce)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("gone/settings.ini", "[display]\nwidth = 640\n");
    GraphicsSettings s;
    std::string reason;
    ASSERT_TRUE(s.load(mainPath, reason)) << reason;
    s.heldHud = "modern";
    std::filesystem::remove_all(tree.path("gone"));

    EXPECT_FALSE(qv::rereadSettings(s, reason));
    EXPECT_EQ(reason, "cannot write " + mainPath);
    EXPECT_EQ(s.getString("display.width", ""), "640");
    EXPECT_EQ(s.path, mainPath);
}

TEST(SettingsReadingTest, RereadingKeepsTheRunsMembers)
{
    qv::test::TempFolder tree;
    const std::string mainPath = tree.write("settings.ini", "[display]\nwidth = 640\n[modern]\nhud = console\n");
    GraphicsSettings s;
    std::string reason;
    ASSERT_TRUE(s.load(mainPath, reason)) << reason;
    s.heldHud = "modern";
    s.backendName = "Direct3D 11";
    s.backendCaps = {"vrs"};
    s.set("display.width", "1", SettingSource::InMemory);
    tree.write("settings.ini", "[display]\nwidth = 800\n[modern]\nhud = advanced\n");

    ASSERT_TRUE(qv::rereadSettings(s, reason)) << reason;
    EXPECT_EQ(s.getString("display.width", ""), "800");
    EXPECT_EQ(s.getString("modern.hud", ""), "modern");
    EXPECT_EQ(s.sources["modern.hud"], SettingSource::HudHeld);
    EXPECT_EQ(s.fileHud, "advanced");
    EXPECT_EQ(s.backendName, "Direct3D 11");
    EXPECT_EQ(s.backendCaps, std::set<std::string>{"vrs"});
}
