#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using qv::GraphicsSettings;
using qv::SettingSource;

namespace {

GraphicsSettings storeWith(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    GraphicsSettings s;
    for (const auto& [key, value] : pairs)
        s.set(key, value, SettingSource::MainFile);
    return s;
}

} // namespace

TEST(GraphicsSettingsTest, GetIntReadsInAutomaticBase)
{
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"010", 8},
        {"0x10", 16},
        {"0X1f", 31},
        {" -12", -12},
        {"+7", 7},
        {"12px", -1},
        {"", -1},
        {"0x", -1},
        {"99999999999", 2147483647},
        {"-99999999999", INT32_MIN},
        {"999999999999999999999999", 2147483647},
        {"08", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storeWith({{"k", c.value}}).getInt("k", -1), c.expected) << c.value;
    EXPECT_EQ(GraphicsSettings().getInt("absent", 5), 5);
}

TEST(GraphicsSettingsTest, GetBoolTakesEightWordsInAnyCase)
{
    struct Case {
        const char* value;
        bool known;
        bool expected;
    };
    const Case cases[] = {
        {"YES", true, true},    {"On", true, true},        {"TRUE", true, true},    {"1", true, true},
        {"false", true, false}, {"Off", true, false},      {"NO", true, false},     {"0", true, false},
        {"y", false, false},    {"enabled", false, false}, {" true", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        const GraphicsSettings s = storeWith({{"k", c.value}});
        EXPECT_EQ(s.isBoolWord("k"), c.known) << c.value;
        EXPECT_EQ(s.getBool("k", false), c.known && c.expected) << c.value;
        EXPECT_EQ(s.getBool("k", true), !c.known || c.expected) << c.value;
    }
    EXPECT_FALSE(GraphicsSettings().isBoolWord("absent"));
}

TEST(GraphicsSettingsTest, NotingReadsListBadKeysInOrder)
{
    const GraphicsSettings s = storeWith({{"a", "maybe"},
                                          {"b", "maybe"},
                                          {"c", "on"},
                                          {"n", "-1"},
                                          {"m", "x"},
                                          {"e", ""},
                                          {"big", "7"},
                                          {"mid", "2.5"},
                                          {"nan", "nan"}});
    std::string list;
    EXPECT_TRUE(s.getBoolNotingBad("a", true, &list));
    EXPECT_FALSE(s.getBoolNotingBad("b", false, &list));
    EXPECT_TRUE(s.getBoolNotingBad("c", false, &list));
    EXPECT_TRUE(s.getBoolNotingBad("absent", true, &list));
    EXPECT_EQ(list, "a, b");

    list.clear();
    EXPECT_EQ(s.getNumberUpTo("big", 1, 4, &list), 4.0f);
    EXPECT_EQ(s.getNumberUpTo("mid", 1, 4, &list), 2.5f);
    EXPECT_EQ(s.getNumberUpTo("nan", 1, 4, &list), 4.0f);
    EXPECT_EQ(s.getNumberUpTo("e", 1, 4, &list), 1.0f);
    EXPECT_EQ(s.getNumberUpTo("absent", 1, 4, &list), 1.0f);
    EXPECT_EQ(list, "");
    EXPECT_EQ(s.getNumberUpTo("n", 1, 4, &list), 1.0f);
    EXPECT_EQ(s.getNumberUpTo("m", 3, 4, &list), 3.0f);
    EXPECT_EQ(list, "n, m");
    EXPECT_EQ(s.getNumberUpTo("m", 3, 4, nullptr), 3.0f);
}

TEST(GraphicsSettingsTest, GetFloatNeedsTheWholeText)
{
    const GraphicsSettings s = storeWith({{"e", "1e3"}, {"comma", "1,5"}, {"hex", "0x1p4"}, {"inf", "inf"}});
    EXPECT_EQ(s.getFloat("e", 0), 1000.0f);
    EXPECT_EQ(s.getFloat("comma", 9), 9.0f);
    EXPECT_EQ(s.getFloat("hex", 0), 16.0f);
    EXPECT_TRUE(std::isinf(s.getFloat("inf", 0)));
}

TEST(GraphicsSettingsTest, TypedKeysTakeTheKeyTablesDefault)
{
    const GraphicsSettings empty;
    EXPECT_EQ(empty.getString(qv::setting::modernHud), "console");
    EXPECT_EQ(empty.getString(qv::setting::rendererBackend), "classic");
    EXPECT_EQ(empty.getString(qv::setting::displayScaling), "integer");
    EXPECT_FALSE(empty.getBool(qv::setting::displayVsync));
    EXPECT_EQ(empty.getInt(qv::setting::displayWidth), 0);
    EXPECT_FALSE(empty.getBool(qv::setting::composedWindow));

    const GraphicsSettings bad = storeWith({{"display.vsync", "maybe"}, {"display.width", "wide"}});
    EXPECT_FALSE(bad.getBool(qv::setting::displayVsync));
    EXPECT_EQ(bad.getInt(qv::setting::displayWidth), 0);

    const GraphicsSettings named = storeWith({{"display.vsync", "on"}, {"display.width", "0x100"}, {"modern.hud", ""}});
    EXPECT_TRUE(named.getBool(qv::setting::displayVsync));
    EXPECT_EQ(named.getInt(qv::setting::displayWidth), 256);
    EXPECT_EQ(named.getString(qv::setting::modernHud), "");
}

// A default is stated once, as text, and its typed value is read from it while compiling:
// the store's own reading of each text must give that typed value.
TEST(GraphicsSettingsTest, TypedKeysOfTheTableMatchItsText)
{
    GraphicsSettings table;
    for (const auto& [key, text] : qv::settingsKeyTable())
        table.set(key, text, SettingSource::Default);
    const GraphicsSettings empty;
    for (const qv::SettingKey& key : qv::keyTableRows) {
        switch (key.kind) {
        case qv::SettingKind::Text: break;
        case qv::SettingKind::YesNo:
            EXPECT_TRUE(table.isBoolWord(key.name)) << key.name;
            EXPECT_EQ(table.getBool(key.name, key.defaultText != "true"), key.defaultText == "true") << key.name;
            break;
        case qv::SettingKind::Whole: EXPECT_NE(table.getInt(key.name, -12345), -12345) << key.name; break;
        case qv::SettingKind::Number: EXPECT_FALSE(std::isnan(table.getFloat(key.name, NAN))) << key.name; break;
        }
    }
    for (const qv::TextKey& key :
         {qv::setting::rendererBackend, qv::setting::displayFullscreen, qv::setting::displayOutput,
          qv::setting::displayVrr, qv::setting::displayMaxFps, qv::setting::displayScaling, qv::setting::modernHud,
          qv::setting::modernWorld, qv::setting::modernAspect})
        EXPECT_EQ(empty.getString(key), table.getString(key.name, "<absent>")) << key.name;
    for (const qv::WholeKey& key : {qv::setting::displayWidth, qv::setting::displayHeight,
                                    qv::setting::inputSensitivity, qv::setting::modernTerrainDensitySeed})
        EXPECT_EQ(empty.getInt(key), table.getInt(key.name, -1)) << key.name;
    for (const qv::NumberKey& key : {qv::setting::modernBloomThreshold, qv::setting::modernTerrainCityTrafficRange,
                                     qv::setting::modernTerrainTreeFloor})
        EXPECT_EQ(key.fallback, double(std::strtod(std::string(key.defaultText).c_str(), nullptr))) << key.name;
    EXPECT_EQ(empty.getBool(qv::setting::displayVsync), table.getBool(qv::setting::displayVsync.name, true));
}

TEST(GraphicsSettingsTest, SetKeepsFirstOrderAndCaseSensitiveKeys)
{
    GraphicsSettings s;
    s.set("b", "1", SettingSource::MainFile);
    s.set("a", "2", SettingSource::MainFile);
    s.set("b", "3", SettingSource::ModeFile);
    s.set("B", "4", SettingSource::InMemory);
    EXPECT_EQ(s.keyOrder, (std::vector<std::string>{"b", "a", "B"}));
    EXPECT_EQ(s.getString("b", ""), "3");
    EXPECT_EQ(s.sources.at("b"), SettingSource::ModeFile);
    EXPECT_EQ(s.getString("B", ""), "4");
}

TEST(GraphicsSettingsTest, ModeAndCapabilityQuestions)
{
    GraphicsSettings s;
    EXPECT_TRUE(s.isAdvanced());
    EXPECT_TRUE(s.hasCapability("ray-tracing"));
    EXPECT_EQ(s.advancedRefusal(), "");
    s.modeInForce = "modern";
    EXPECT_FALSE(s.isAdvanced());
    s.modeInForce = "console";
    EXPECT_FALSE(s.isAdvanced());
    s.modeInForce = "night";
    EXPECT_TRUE(s.isAdvanced());

    s.backendName = "Direct3D 11";
    s.backendCaps = {"render-scale"};
    EXPECT_TRUE(s.hasCapability("render-scale"));
    EXPECT_FALSE(s.hasCapability("ray-tracing"));
    EXPECT_EQ(s.advancedRefusal(),
              "Direct3D 11 draws the console's and the modern mode only: the advanced mode is Direct3D 12's");
}
