#include "app/settings/settings_modifiers.h"

#include "app/settings/graphics_settings.h"

#include <gtest/gtest.h>

using qv::SettingSource;

TEST(SettingsModifiersTest, InForceInProfileOrderAndStrayKeys)
{
    qv::GraphicsSettings s;
    s.set("modifiers.c", "yes", SettingSource::MainFile);
    s.set("modifiers.a", "ON", SettingSource::MainFile);
    s.set("modifiers.b", "off", SettingSource::MainFile);
    s.set("modifiers.A", "on", SettingSource::MainFile);
    s.set("modifiers.", "on", SettingSource::MainFile);
    s.set("display.width", "1", SettingSource::MainFile);
    const std::vector<std::string> names{"a", "b", "c"};
    EXPECT_EQ(qv::modifiersInForce(names, s), "a,c");
    EXPECT_EQ(qv::modifiersInForce({}, s), "none");
    EXPECT_EQ(qv::strayModifierKeys(names, s), (std::vector<std::string>{"modifiers.A", "modifiers."}));
    EXPECT_EQ(qv::strayModifierKeys({"a", "b", "c", "A", ""}, s), std::vector<std::string>{});

    qv::GraphicsSettings off;
    off.set("modifiers.a", "no", SettingSource::MainFile);
    EXPECT_EQ(qv::modifiersInForce(names, off), "none");
}
