#include "app/settings/settings_tables.h"

#include <gtest/gtest.h>

TEST(SettingsTablesTest, PresetSizesAndOrder)
{
    qv::SettingPairs console, modern, advanced, other;
    ASSERT_TRUE(qv::modePreset("console", console));
    ASSERT_TRUE(qv::modePreset("modern", modern));
    ASSERT_TRUE(qv::modePreset("advanced", advanced));
    EXPECT_FALSE(qv::modePreset("night", other));
    EXPECT_TRUE(other.empty());

    EXPECT_EQ(console.size(), 14u);
    EXPECT_EQ(console.front(), (std::pair<std::string, std::string>{"renderer.backend", "canvas"}));

    ASSERT_EQ(modern.size(), 22u);
    EXPECT_EQ(modern[0].first, "modern.internal_scale");
    EXPECT_EQ(modern[8], (std::pair<std::string, std::string>{"modern.fog", "on"}));
    EXPECT_EQ(modern[9], (std::pair<std::string, std::string>{"modern.sun", "modern"}));
    EXPECT_EQ(modern[21], (std::pair<std::string, std::string>{"modern.camera", "console"}));

    ASSERT_EQ(advanced.size(), 22u);
    EXPECT_EQ(advanced[0].first, "modern.msaa");
    EXPECT_EQ(advanced[8], (std::pair<std::string, std::string>{"modern.sun", "advanced"}));
    EXPECT_EQ(advanced[15], (std::pair<std::string, std::string>{"modern.textures", "modern"}));
    EXPECT_EQ(advanced[20], (std::pair<std::string, std::string>{"modern.camera", "advanced"}));
    EXPECT_EQ(advanced[21], (std::pair<std::string, std::string>{"modern.terrain_city", "true"}));
}

TEST(SettingsTablesTest, KeyTableHoldsEachKeyOnce)
{
    const qv::SettingPairs table = qv::settingsKeyTable();
    EXPECT_EQ(table.size(), 100u);
    EXPECT_EQ(table.front(), (std::pair<std::string, std::string>{"renderer.backend", "classic"}));
    EXPECT_EQ(table.back(), (std::pair<std::string, std::string>{"modern.aspect", "console"}));
    std::set<std::string> keys;
    for (const auto& pair : table)
        EXPECT_TRUE(keys.insert(pair.first).second) << pair.first;
    for (const qv::ModeOwnedKey& owned : qv::modeOwnedKeys)
        EXPECT_TRUE(keys.count(owned.key)) << owned.key;
}

TEST(SettingsTablesTest, RayTracingKeysAreExact)
{
    EXPECT_TRUE(qv::isRayTracingKey("renderer.rt_gi"));
    EXPECT_TRUE(qv::isRayTracingKey("renderer.path_tracing"));
    EXPECT_FALSE(qv::isRayTracingKey("renderer.reflex"));
    EXPECT_FALSE(qv::isRayTracingKey("Renderer.ray_tracing"));
}
