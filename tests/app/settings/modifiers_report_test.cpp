#include "app/settings/modifiers_report.h"

#include "app/settings/graphics_settings.h"
#include "core/game_edit.h"
#include "core/title_module.h"
#include "cpu/bus.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv {
namespace {

const char* const twoModifiers = "param fog 0 switch\nparam light 2 switch\nparam glow 0 switch\n"
                                 "modifier fog fog=1 Thick fog\n"
                                 "modifier fog_lights light=7 glow=-0x10 Bright  lights\n";

// Writes one halfword while the lights are on, and says so in its own line.
class LampsTitle : public TitleModule {
public:
    void editForModifiers(const std::vector<std::string>& modifiers, GameEdit& edit) override
    {
        for (const std::string& key : modifiers)
            if (key == "fog_lights")
                edit.write(0x80010000, 5, 9);
        edit.ownLine = "the lamps burn brighter";
    }
};

struct ReportCase {
    const char* name;
    const char* profile;
    std::vector<std::pair<std::string, std::string>> settings;
    // The modifiers step's list for the frame; null when no frame has asked yet.
    const char* handed;
    bool withModule;
    bool withOperands;
    const char* expected;
};

TEST(ModifiersReportTest, GoldenTexts)
{
    const std::vector<ReportCase> cases{
        {"no modifiers",
         "param fog 0 switch\n",
         {},
         nullptr,
         false,
         true,
         "this title has no modifiers (no `modifier` lines in its profile)\n"},
        {"no modifiers, a key for one",
         "",
         {{"modifiers.fog", "yes"}},
         nullptr,
         true,
         true,
         "this title has no modifiers (no `modifier` lines in its profile)\n"
         "  the settings name modifiers.fog, which is no row of this title's: it does nothing\n"},
        {"not yet asked, no module",
         twoModifiers,
         {{"modifiers.fog_lights", "on"}, {"modifiers.Fog", "yes"}},
         nullptr,
         false,
         true,
         "in force: (not yet asked); the settings say fog_lights\n"
         "  fog \"Thick fog\": off  fog = 0 (on 1)\n"
         "  fog_lights \"Bright lights\": off  light = 2 (on 7)  glow = 0 (on -16)\n"
         "  the module's editor: no title module for this disc\n"
         "  the settings name modifiers.Fog, which is no row of this title's: it does nothing\n"},
        {"the lights handed: their values changed, the editor's store and line",
         twoModifiers,
         {{"modifiers.fog_lights", "on"}},
         "fog_lights",
         true,
         true,
         "in force: fog_lights; the settings say fog_lights\n"
         "  fog \"Thick fog\": off  fog = 0 (on 1)\n"
         "  fog_lights \"Bright lights\": on  light = 7 (on 7)  glow = -16 (on -16)\n"
         "  the module's editor: 1 stores, 0 already there, 0 refused (memory held neither the console's value nor "
         "ours), 0 put back, 0 found changed by the game before they could be; 1 value standing\n"
         "  the lamps burn brighter\n"},
        {"a recording's list, not the settings'",
         twoModifiers,
         {},
         "fog",
         true,
         true,
         "in force: fog; the settings say none\n"
         "  fog \"Thick fog\": on  fog = 1 (on 1)\n"
         "  fog_lights \"Bright lights\": off  light = 2 (on 7)  glow = 0 (on -16)\n"
         "  the module's editor: 0 stores, 0 already there, 0 refused (memory held neither the console's value nor "
         "ours), 0 put back, 0 found changed by the game before they could be; 0 values standing\n"
         "  the lamps burn brighter\n"},
        {"no operand table",
         twoModifiers,
         {{"modifiers.fog", "1"}, {"modifiers.", "1"}},
         nullptr,
         true,
         false,
         "in force: (not yet asked); the settings say fog\n"
         "  fog \"Thick fog\": off  fog = ? (on 1)\n"
         "  fog_lights \"Bright lights\": off  light = ? (on 7)  glow = ? (on -16)\n"
         "  the module's editor: 0 stores, 0 already there, 0 refused (memory held neither the console's value nor "
         "ours), 0 put back, 0 found changed by the game before they could be; 0 values standing\n"
         "  the settings name modifiers., which is no row of this title's: it does nothing\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(c.name);
        TitleProfile profile;
        std::string error;
        ASSERT_TRUE(profile.read(folder.write("title.profile", c.profile), &error)) << error;
        ASSERT_EQ(profile.malformed, 0u) << profile.firstMalformed;
        LampsTitle module;
        profile.titleModule = c.withModule ? &module : nullptr;
        GraphicsSettings settings;
        for (const auto& [key, value] : c.settings)
            settings.set(key, value, SettingSource::MainFile);
        GameEdit edit;
        Bus bus;
        bus.write16(0x80010000, 5);
        if (c.handed)
            applyModifiers(profile, c.handed, edit, &bus);
        EXPECT_EQ(modifiersReport(edit, profile.modifiers, settings, c.withOperands ? &profile.operands : nullptr,
                                  c.withModule),
                  c.expected);
    }
}

} // namespace
} // namespace qv
