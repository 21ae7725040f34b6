#include "core/title_profile.h"

#include <gtest/gtest.h>

#include "core/game_edit.h"
#include "core/title_module.h"
#include "cpu/bus.h"
#include "temp_folder.h"

namespace qv {
namespace {

// A module of the test's own: "camera" lines are its, "hud" lines it refuses.
class LineModule : public TitleModule {
public:
    bool readDirective(const std::vector<std::string>& words, std::string& error) override
    {
        if (words[0] == "camera")
            return true;
        if (words[0] == "hud") {
            error = "hud: needs a value";
            return true;
        }
        return false;
    }
};

class TitleProfileTest : public testing::Test {
protected:
    test::TempFolder folder;
    LineModule module;

    TitleProfile readText(const std::string& text, TitleModule* with = nullptr)
    {
        TitleProfile profile;
        profile.titleModule = with;
        std::string error;
        EXPECT_TRUE(profile.read(folder.write("title.profile", text), &error)) << error;
        return profile;
    }
};

const char* const syntheticProfile = R"(# A synthetic title profile
analog on
widescreen word[0x80010000] == 1 && byte[0x80010004] in 2, 3
param hud_x 320 wide ceil
param fov 256 narrow
param depth 4
param fog 0 switch
param bright 0 switch
operand 80010000 24420140 imm hud_x
operand 80010008 8C830000 load 10*depth+1
operand 80010010 85030000 scale fov
operand 80010018 8C620000 or fog
modifier thick_fog fog=1 Thick   fog
modifier bright_sky bright=0x10 Bright sky
settings_lock advanced modern.hud=console
anchor tex=1A2B x=left release=pressed
anchor tex=3C4D release=demo
camera 1 2
hud bad
keyboard thing
describes_world
feedback_pictures 3
)";

TEST_F(TitleProfileTest, SyntheticProfileGivesTheCountLine)
{
    const TitleProfile profile = readText(syntheticProfile, &module);
    EXPECT_EQ(profile.countLine(), "title profile " + folder.path("title.profile") +
                                       ": 20 directives, 1 anchor rules, 1 for another release, 1 unknown to this "
                                       "engine, 1 malformed (first: hud: needs a value)");
    EXPECT_EQ(profile.lines, 22u);
    EXPECT_TRUE(profile.analogOn && profile.analogAsked);
    EXPECT_EQ(profile.widescreenCondition.terms.size(), 2u);
    EXPECT_EQ(profile.operands.params.size(), 5u);
    ASSERT_EQ(profile.operands.sites.size(), 4u);
    EXPECT_EQ(profile.operands.lookup.sites.size(), 4u);
    EXPECT_EQ(profile.operands.sites[3].kind, ProfileOperands::orBits);
    ASSERT_EQ(profile.modifiers.size(), 2u);
    EXPECT_EQ(profile.modifiers[0].label, "Thick fog");
    EXPECT_EQ(profile.modifiers[1].settings[0].value, 16);
    ASSERT_EQ(profile.settingsLocks.size(), 1u);
    EXPECT_EQ(profile.settingsLocks[0].value, "console");
    ASSERT_EQ(profile.anchorRules.size(), 1u);
    EXPECT_EQ(profile.anchorRules[0].texHash, 0x1A2Bu);
    EXPECT_EQ(profile.anchorRules[0].xMode, TitleProfile::AnchorX::left);
    EXPECT_TRUE(profile.describesWorld);
    EXPECT_EQ(profile.feedbackPictures, 3u);

    // Without a module its lines are unknown to the engine.
    const TitleProfile alone = readText(syntheticProfile);
    EXPECT_EQ(alone.unrecognised, 3u);
    EXPECT_EQ(alone.malformed, 0u);
}

TEST_F(TitleProfileTest, BadLinesGiveTheirTexts)
{
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"describes_world now", "describes_world takes nothing after it"},
        {"path_traced 1", "path_traced takes nothing after it"},
        {"feedback_pictures 9", "feedback_pictures N: N is 0 to 8"},
        {"feedback_pictures -1", "feedback_pictures N: N is 0 to 8"},
        {"feedback_pictures 3x", "feedback_pictures N: N is 0 to 8"},
        {"feedback_pictures", "feedback_pictures N: N is 0 to 8"},
        {"analog maybe", "analog: on|off, not maybe"},
        {"analog", "analog: on|off"},
        {"widescreen", "widescreen: expected word[...], half[...] or byte[...], not ''"},
        {"advanced_stages good bad/name oth.er", "advanced_stages bad/name: a stage folder's name is letters, "
                                                 "digits, _ and -"},
        {"anchor x=left bogus=1 y=top", "anchor: unknown field bogus=1"},
        {"anchor tex=0", "anchor: tex must be a non-zero hex hash"},
        {"anchor region=1,2,3", "anchor: region=X0,Y0,X1,Y1"},
        {"anchor size=12", "anchor: size=WxH"},
        {"anchor size=0x5", "anchor: size=WxH, both above 0"},
        {"anchor x=middle", "anchor: x=center|left|right|stretch|repeat"},
        {"anchor y=left", "anchor: y=center|top|bottom|stretch"},
        {"modifier Bad x=1 Label", "modifier Bad: a key is lower-case letters, digits and _"},
        {"modifier k x=01 L", "modifier k: x=01 is not PARAM=VALUE"},
        {"modifier k x= L", "modifier k: x= is not PARAM=VALUE"},
        {"modifier k =1 L", "modifier k: =1 is not PARAM=VALUE"},
        {"modifier k x=1 y=2", "modifier k has no label"},
        {"modifier k", "modifier KEY [PARAM=VALUE ...] LABEL"},
        {"modifier none x=1 L", "modifier none: `none` is the word for no modifier, and no key"},
        {"settings_lock advanced", "settings_lock MODE KEY=VALUE ..."},
        {"settings_lock adv!anced a=1", "settings_lock adv!anced: a mode is a word"},
        {"settings_lock advanced a=1 b c=2", "settings_lock advanced: b is not KEY=VALUE"},
        {"settings_lock advanced =1", "settings_lock advanced: =1 is not KEY=VALUE"},
        {"param x", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"operand 80010002 24420140 imm x", "operand: 80010002 is not an instruction address"},
    };
    for (const auto& c : cases) {
        const TitleProfile profile = readText(std::string(c.line) + "\n");
        EXPECT_EQ(profile.malformed, 1u) << c.line;
        EXPECT_EQ(profile.firstMalformed, c.reason) << c.line;
        EXPECT_TRUE(profile.anchorRules.empty()) << c.line;
        EXPECT_TRUE(profile.modifiers.empty()) << c.line;
        EXPECT_TRUE(profile.settingsLocks.empty()) << c.line;
        EXPECT_FALSE(profile.describesWorld || profile.pathTraced) << c.line;
    }
}

TEST_F(TitleProfileTest, RefusedLinesKeepWhatTheyMust)
{
    const TitleProfile profile = readText("widescreen word[0x80010000] == 1\n"
                                          "widescreen word[0x80010000] = 1\n"
                                          "advanced_stages good bad/name other good\n"
                                          "feedback_pictures 08\n"
                                          "analog off\n");
    EXPECT_TRUE(profile.widescreenCondition.empty());
    EXPECT_TRUE(profile.advancedStagesGiven);
    EXPECT_EQ(profile.advancedStages, (std::vector<std::string>{"good", "other"}));
    EXPECT_EQ(profile.feedbackPictures, 8u);
    EXPECT_FALSE(profile.analogOn);
    EXPECT_TRUE(profile.analogAsked);
    EXPECT_EQ(profile.malformed, 2u);
    EXPECT_EQ(profile.firstMalformed, "widescreen: unexpected '=' in a memory condition");
}

TEST_F(TitleProfileTest, ReleaseWords)
{
    TitleProfile pressed = readText("anchor tex=1A2B release=pressed\nanchor tex=5 release=demo\n"
                                    "anchor tex=6 release=\n");
    ASSERT_EQ(pressed.anchorRules.size(), 1u);
    EXPECT_EQ(pressed.anchorRules[0].texHash, 0x1A2Bu);
    EXPECT_EQ(pressed.otherRelease, 1u);
    // "release=" alone is an ordinary word: the anchor reader refuses it.
    EXPECT_EQ(pressed.firstMalformed, "anchor: unknown field release=");

    TitleProfile demo;
    demo.releaseRead = "demo";
    ASSERT_TRUE(demo.read(folder.write("demo.profile", "anchor tex=1A2B release=pressed\n"
                                                       "anchor tex=5 release=pressed release=demo\n"),
                          nullptr));
    ASSERT_EQ(demo.anchorRules.size(), 1u);
    EXPECT_EQ(demo.anchorRules[0].texHash, 5u);
    EXPECT_EQ(demo.countLine(), "title profile " + folder.path("demo.profile") +
                                    ": 1 directives, 1 anchor rules, 1 for another release, the demo release's read");
}

TEST_F(TitleProfileTest, ModifiersAndLocks)
{
    const TitleProfile profile = readText("param fog 0 switch\n"
                                          "param wide_x 320 wide\n"
                                          "param light 0 switch\n"
                                          "modifier fast_fog fog=1 Thick fog\n"
                                          "modifier fast_fog fog=2 light=3 Thicker   fog\n"
                                          "modifier second light=1 Also light\n"
                                          "modifier widen wide_x=400 Wider\n"
                                          "modifier neg fog=-0x10 fog=3 Negative\n"
                                          "settings_lock advanced a=1 a=2 b=x=y\n"
                                          "settings_lock advanced a=3\n");
    ASSERT_EQ(profile.modifiers.size(), 1u);
    EXPECT_EQ(profile.modifiers[0].key, "fast_fog");
    EXPECT_EQ(profile.modifiers[0].label, "Thicker fog");
    ASSERT_EQ(profile.modifiers[0].settings.size(), 2u);
    // One for second, one for widen, two for neg: each bad setting counts.
    EXPECT_EQ(profile.malformed, 4u);
    EXPECT_EQ(profile.firstMalformed, "modifier second: light is another modifier's");
    ASSERT_EQ(profile.settingsLocks.size(), 2u);
    EXPECT_EQ(profile.settingsLocks[0].key, "a");
    EXPECT_EQ(profile.settingsLocks[0].value, "3");
    EXPECT_EQ(profile.settingsLocks[1].value, "x=y");
}

TEST_F(TitleProfileTest, ABadSiteAtConsoleValuesDropsEverySite)
{
    const TitleProfile profile = readText("param hud_x 320\nparam flag 1 switch\n"
                                          "operand 80010000 24420140 imm hud_x\n"
                                          "operand 80010008 8C620000 or flag\n");
    EXPECT_TRUE(profile.operands.sites.empty());
    EXPECT_TRUE(profile.operands.lookup.sites.empty());
    EXPECT_EQ(profile.operands.params.size(), 2u);
    EXPECT_EQ(profile.firstMalformed,
              "operand 80010008: flag is 1 at console values, and an `or` site must be 0 there");
}

TEST_F(TitleProfileTest, LongLinesAreReadAsSeveral)
{
    const TitleProfile profile = readText(std::string(1500, 'a') + "\n\ndescribes_world\r\n");
    EXPECT_EQ(profile.lines, 4u);
    EXPECT_EQ(profile.unrecognised, 2u);
    EXPECT_TRUE(profile.describesWorld);
}

TEST_F(TitleProfileTest, ControlsLinesGoToTheControlsReaderFirst)
{
    TitleProfile profile;
    std::vector<std::string> seen;
    profile.readControlsLine = [&](const std::vector<std::string>& words, bool& isControls, std::string& reason) {
        isControls = words[0] == "key";
        if (!isControls)
            return true;
        seen.push_back(words[1]);
        reason = "key: refused";
        return words[1] != "bad=1";
    };
    profile.checkControls = [](std::string& reason) {
        reason = "key@: no context called 'menu'";
        return false;
    };
    ASSERT_TRUE(profile.read(folder.write("c.profile", "key cross=x\nkey bad=1\ndescribes_world\n"), nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"cross=x", "bad=1"}));
    EXPECT_EQ(profile.malformed, 2u);
    EXPECT_EQ(profile.firstMalformed, "key: refused");
    EXPECT_TRUE(profile.describesWorld);
}

TEST_F(TitleProfileTest, AMissingFileCannotBeRead)
{
    TitleProfile profile;
    std::string error;
    EXPECT_FALSE(profile.read(folder.path("none.profile"), &error));
    EXPECT_EQ(error, "cannot open " + folder.path("none.profile"));
    EXPECT_EQ(profile.path, folder.path("none.profile"));
}

class FolderModule : public TitleModule {
public:
    std::string folder() const override { return "title/KVQD-58213"; }
};

TEST_F(TitleProfileTest, DefaultPaths)
{
    FolderModule withFolder;
    EXPECT_EQ(titleProfilePath(&withFolder, "KVQD-58213"), "title/KVQD-58213/KVQD-58213.profile");
    EXPECT_EQ(titleProfilePath(nullptr, "ABCD-12345"), "title/ABCD-12345.profile");
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// Writes one halfword while its modifier is on.
class EditingModule : public TitleModule {
public:
    std::vector<std::vector<std::string>> asked;
    void editForModifiers(const std::vector<std::string>& modifiers, GameEdit& edit) override
    {
        asked.push_back(modifiers);
        for (const std::string& key : modifiers)
            if (key == "fast_fog")
                edit.write(0x80010000, 5, 9);
    }
};

TEST_F(TitleProfileTest, ModifiersSetTheirSwitchParamsAndAskTheEditor)
{
    TitleProfile profile = readText("param fog 0 switch\nparam light 2 switch\n"
                                    "modifier fast_fog fog=1 Thick fog\nmodifier bright light=7 Bright\n");
    ASSERT_EQ(profile.modifiers.size(), 2u);
    EditingModule editor;
    profile.titleModule = &editor;
    Bus bus;
    bus.write16(0x80010000, 5);
    GameEdit edit;

    applyModifiers(profile, "none", edit, &bus);
    EXPECT_TRUE(editor.asked.empty());
    const uint64_t version = profile.operands.version;

    applyModifiers(profile, "bright,fast_fog", edit, &bus);
    EXPECT_EQ(profile.operands.params[0].now, 1);
    EXPECT_EQ(profile.operands.params[1].now, 7);
    EXPECT_EQ(profile.operands.version, version + 2);
    ASSERT_EQ(editor.asked.size(), 1u);
    EXPECT_EQ(editor.asked[0], (std::vector<std::string>{"fast_fog", "bright"}));
    EXPECT_EQ(bus.read16(0x80010000), 9u);
    EXPECT_EQ(edit.inForce, "bright,fast_fog");

    applyModifiers(profile, "none", edit, &bus);
    EXPECT_EQ(profile.operands.params[0].now, 0);
    EXPECT_EQ(profile.operands.params[1].now, 2);
    EXPECT_EQ(editor.asked.size(), 2u);
    EXPECT_EQ(bus.read16(0x80010000), 5u);
    EXPECT_TRUE(edit.standing.empty());

    profile.operands.held = true;
    applyModifiers(profile, "bright", edit, &bus);
    EXPECT_EQ(profile.operands.params[1].now, 2);
}

} // namespace
} // namespace qv
